// The files a player chose, seen by the program as a read-only folder of the emscripten file
// system. Nothing is copied in: each read takes the slice of the chosen file it needs, so a disc
// image of 700 MB costs only its directories and the files the game opens.

// emscripten's errno values (musl's, as wasm sees them).
const EPERM = 63;
const ENOENT = 44;
const EIO = 29;
const EINVAL = 28;
const ENODEV = 43;

const DIR_MODE = 0o040555;
const FILE_MODE = 0o100444;

// Slices are read in chunks and the chunks last read are kept, so the many small reads of a
// directory walk or a picture's decoder cost one slice each.
const CHUNK_BYTES = 256 * 1024;
const CACHE_CHUNKS = 128;

// Reads a Blob synchronously. The program's reads are system calls that cannot wait for a promise;
// a worker has FileReaderSync, a page's main thread a synchronous request for a byte range of the
// blob's URL (binary through the x-user-defined charset, the one answer type it may take).
export class SliceReader {
  constructor(blob) {
    this.blob = blob;
    this.size = blob.size;
    this.url = null;
  }

  read(start, end) {
    if (typeof FileReaderSync !== 'undefined') {
      return new Uint8Array(new FileReaderSync().readAsArrayBuffer(this.blob.slice(start, end)));
    }
    if (!this.url) this.url = URL.createObjectURL(this.blob);
    const xhr = new XMLHttpRequest();
    xhr.open('GET', this.url, false);
    xhr.overrideMimeType('text/plain; charset=x-user-defined');
    xhr.setRequestHeader('Range', `bytes=${start}-${end - 1}`);
    xhr.send(null);
    const text = xhr.responseText;
    if ((xhr.status !== 206 && xhr.status !== 200) || text.length !== end - start) {
      throw new Error(`read ${start}-${end} failed (${xhr.status})`);
    }
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 0xff;
    return bytes;
  }

  close() {
    if (this.url) URL.revokeObjectURL(this.url);
    this.url = null;
  }
}

// The chunks last read of every mounted file, the oldest dropped first.
class ChunkCache {
  constructor(limit) {
    this.limit = limit;
    this.chunks = new Map();
    this.count = 0;
    this.bytesRead = 0;
  }

  get(reader, index) {
    let perFile = this.chunks.get(reader);
    if (!perFile) this.chunks.set(reader, (perFile = new Map()));
    let chunk = perFile.get(index);
    if (chunk) {
      // Map keeps insertion order: moving it to the end marks it as the newest.
      perFile.delete(index);
      perFile.set(index, chunk);
      return chunk;
    }
    const start = index * CHUNK_BYTES;
    chunk = reader.read(start, Math.min(reader.size, start + CHUNK_BYTES));
    this.bytesRead += chunk.length;
    perFile.set(index, chunk);
    this.count++;
    while (this.count > this.limit) this.dropOldest();
    return chunk;
  }

  dropOldest() {
    for (const perFile of this.chunks.values()) {
      const oldest = perFile.keys().next();
      if (!oldest.done) {
        perFile.delete(oldest.value);
        this.count--;
        return;
      }
    }
    this.count = 0;
  }
}

// The file system type for FS.mount(makeBlobFs(FS), { files }, point): `files` is a list of
// { path: 'demo/0.txt', blob, mtime } with paths relative to the mount point.
export function makeBlobFs(FS, cacheChunks = CACHE_CHUNKS) {
  const cache = new ChunkCache(cacheChunks);
  const readers = [];

  const node_ops = {
    getattr(node) {
      const size = FS.isDir(node.mode) ? 4096 : node.reader.size;
      const time = new Date(node.timestamp);
      return {
        dev: 1, ino: node.id, mode: node.mode, nlink: 1, uid: 0, gid: 0, rdev: 0, size,
        atime: time, mtime: time, ctime: time, blksize: 4096, blocks: Math.ceil(size / 4096),
      };
    },
    setattr() { throw new FS.ErrnoError(EPERM); },
    lookup() { throw new FS.ErrnoError(ENOENT); },
    mknod() { throw new FS.ErrnoError(EPERM); },
    rename() { throw new FS.ErrnoError(EPERM); },
    unlink() { throw new FS.ErrnoError(EPERM); },
    rmdir() { throw new FS.ErrnoError(EPERM); },
    readdir(node) { return ['.', '..', ...Object.keys(node.contents)]; },
    symlink() { throw new FS.ErrnoError(EPERM); },
    readlink() { throw new FS.ErrnoError(EINVAL); },
  };

  const stream_ops = {
    read(stream, buffer, offset, length, position) {
      const reader = stream.node.reader;
      if (position >= reader.size) return 0;
      const end = Math.min(reader.size, position + length);
      let at = position;
      try {
        while (at < end) {
          const index = Math.floor(at / CHUNK_BYTES);
          const chunk = cache.get(reader, index);
          const from = at - index * CHUNK_BYTES;
          const take = Math.min(chunk.length - from, end - at);
          if (take <= 0) throw new Error('short chunk');
          buffer.set(chunk.subarray(from, from + take), offset + (at - position));
          at += take;
        }
      } catch (e) {
        // The file changed or went away since it was chosen: the program's own I/O error.
        throw new FS.ErrnoError(EIO);
      }
      return end - position;
    },
    write() { throw new FS.ErrnoError(EPERM); },
    llseek(stream, offset, whence) {
      let position = offset;
      if (whence === 1) position += stream.position;
      else if (whence === 2 && FS.isFile(stream.node.mode)) position += stream.node.reader.size;
      if (position < 0) throw new FS.ErrnoError(EINVAL);
      return position;
    },
    mmap() { throw new FS.ErrnoError(ENODEV); },
  };

  function createNode(parent, name, mode, reader, mtime) {
    const node = FS.createNode(parent, name, mode, 0);
    node.mode = mode;
    node.node_ops = node_ops;
    node.stream_ops = stream_ops;
    node.timestamp = mtime || Date.now();
    node.contents = {};
    node.reader = reader;
    if (parent) parent.contents[name] = node;
    return node;
  }

  return {
    mount(mount) {
      const root = createNode(null, '/', DIR_MODE, null);
      const folders = new Map([['', root]]);
      const folderOf = (parts) => {
        let path = '';
        let parent = root;
        for (const part of parts) {
          path += '/' + part;
          let folder = folders.get(path);
          if (!folder) {
            folder = parent.contents[part] || createNode(parent, part, DIR_MODE, null);
            folders.set(path, folder);
          }
          parent = folder;
        }
        return parent;
      };
      for (const { path, blob, mtime } of mount.opts.files || []) {
        const parts = path.split('/').filter((p) => p && p !== '.' && p !== '..');
        const name = parts.pop();
        if (!name) continue;
        const parent = folderOf(parts);
        if (parent.contents[name]) continue;  // the same name twice: the first one chosen
        const reader = new SliceReader(blob);
        readers.push(reader);
        createNode(parent, name, FILE_MODE, reader, mtime);
      }
      return root;
    },
    // What was read of the chosen files so far, in bytes.
    get bytesRead() {
      return cache.bytesRead;
    },
    // Lets the blobs' URLs go once the program is done with them.
    close() {
      for (const reader of readers) reader.close();
    },
    node_ops,
    stream_ops,
  };
}
