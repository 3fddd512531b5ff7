// Zip files for the page: a game's zip read by its central directory (entries kept as slices of
// the chosen file, deflated ones inflated by the browser), and the saves written as one zip whose
// entries are the files byte for byte.

const textUtf8 = new TextDecoder('utf-8', { fatal: true });
const textSjis = new TextDecoder('shift_jis');

async function bytesOf(blob, start, end) {
  return new Uint8Array(await blob.slice(start, end).arrayBuffer());
}

// Names are UTF-8 when the zip says so; otherwise whatever the zipping program wrote, which for
// these games is Shift_JIS more often than not.
function entryName(bytes, utf8) {
  if (utf8) return new TextDecoder('utf-8').decode(bytes);
  try {
    return textUtf8.decode(bytes);
  } catch {
    return textSjis.decode(bytes);
  }
}

export class ZipError extends Error {}

// The entries of the zip `blob`: [{ path, blob, mtime }], folders left out. `name` names the zip
// in messages. Whatever its bytes, a zip that cannot be read is a ZipError that says so.
export async function readZip(blob, name = 'the zip') {
  try {
    return await readEntries(blob, name);
  } catch (e) {
    if (e instanceof ZipError) throw e;
    throw new ZipError(`${name} is damaged (${e.message})`);
  }
}

async function readEntries(blob, name) {
  const tailStart = Math.max(0, blob.size - (65535 + 22));
  const tail = await bytesOf(blob, tailStart, blob.size);
  const view = new DataView(tail.buffer);
  let eocd = -1;
  for (let i = tail.length - 22; i >= 0; i--) {
    if (view.getUint32(i, true) === 0x06054b50) {
      eocd = i;
      break;
    }
  }
  if (eocd < 0) throw new ZipError(`${name} is not a zip file (no central directory)`);
  let count = view.getUint16(eocd + 10, true);
  let dirSize = view.getUint32(eocd + 12, true);
  let dirStart = view.getUint32(eocd + 16, true);
  // Zip64: the locator just before the end record points to the larger record.
  if (eocd >= 20 && view.getUint32(eocd - 20, true) === 0x07064b50) {
    const at = Number(view.getBigUint64(eocd - 20 + 8, true));
    const record = new DataView((await bytesOf(blob, at, at + 56)).buffer);
    if (record.getUint32(0, true) === 0x06064b50) {
      count = Number(record.getBigUint64(32, true));
      dirSize = Number(record.getBigUint64(40, true));
      dirStart = Number(record.getBigUint64(48, true));
    }
  }
  if (dirStart + dirSize > blob.size) throw new ZipError(`${name} is damaged (its directory lies past its end)`);
  const dir = await bytesOf(blob, dirStart, dirStart + dirSize);
  const d = new DataView(dir.buffer);
  const entries = [];
  let p = 0;
  for (let n = 0; n < count; n++) {
    if (p + 46 > dir.length || d.getUint32(p, true) !== 0x02014b50) {
      throw new ZipError(`${name} is damaged (entry ${n + 1} of its directory)`);
    }
    const flags = d.getUint16(p + 8, true);
    const method = d.getUint16(p + 10, true);
    const time = d.getUint16(p + 12, true);
    const date = d.getUint16(p + 14, true);
    let csize = d.getUint32(p + 20, true);
    let usize = d.getUint32(p + 24, true);
    const nameLen = d.getUint16(p + 28, true);
    const extraLen = d.getUint16(p + 30, true);
    const commentLen = d.getUint16(p + 32, true);
    let local = d.getUint32(p + 42, true);
    // Zips made on Windows may part their folders with backslashes.
    const path = entryName(dir.subarray(p + 46, p + 46 + nameLen), (flags & 0x800) !== 0).replaceAll('\\', '/');
    for (let e = p + 46 + nameLen; e + 4 <= p + 46 + nameLen + extraLen;) {
      const id = d.getUint16(e, true);
      const len = d.getUint16(e + 2, true);
      if (id === 0x0001) {
        let f = e + 4;
        if (usize === 0xffffffff) { usize = Number(d.getBigUint64(f, true)); f += 8; }
        if (csize === 0xffffffff) { csize = Number(d.getBigUint64(f, true)); f += 8; }
        if (local === 0xffffffff) { local = Number(d.getBigUint64(f, true)); }
      }
      e += 4 + len;
    }
    p += 46 + nameLen + extraLen + commentLen;
    if (path.endsWith('/')) continue;
    if (flags & 1) throw new ZipError(`${name}: ${path} is encrypted`);
    const head = new DataView((await bytesOf(blob, local, local + 30)).buffer);
    if (head.byteLength < 30 || head.getUint32(0, true) !== 0x04034b50) {
      throw new ZipError(`${name} is damaged (${path})`);
    }
    const dataStart = local + 30 + head.getUint16(26, true) + head.getUint16(28, true);
    if (dataStart + csize > blob.size) throw new ZipError(`${name} is damaged (${path} runs past its end)`);
    const packed = blob.slice(dataStart, dataStart + csize);
    let data;
    if (method === 0) {
      data = packed;  // stored: read in place, as any chosen file
    } else if (method === 8) {
      try {
        data = await new Response(packed.stream().pipeThrough(new DecompressionStream('deflate-raw'))).blob();
      } catch {
        throw new ZipError(`${name} is damaged (${path} cannot be inflated)`);
      }
      if (data.size !== usize) throw new ZipError(`${name} is damaged (${path})`);
    } else {
      throw new ZipError(`${name}: ${path} is packed with method ${method}, which the page cannot read (store or deflate it)`);
    }
    const mtime = new Date(1980 + (date >> 9), ((date >> 5) & 15) - 1, date & 31,
                           time >> 11, (time >> 5) & 63, (time & 31) * 2).getTime();
    entries.push({ path, blob: data, mtime });
  }
  return entries;
}

let crcTable = null;
function crc32(bytes) {
  if (!crcTable) {
    crcTable = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      crcTable[n] = c >>> 0;
    }
  }
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; i++) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// A zip of `files` ([{ path, bytes: Uint8Array, mtime }]), every entry stored as it is, names in
// UTF-8: what any unzip program gives back is the files themselves.
export function writeZip(files) {
  const parts = [];
  const central = [];
  let offset = 0;
  const encoder = new TextEncoder();
  for (const { path, bytes, mtime } of files) {
    const name = encoder.encode(path);
    const t = new Date(mtime || Date.now());
    const dosTime = (t.getHours() << 11) | (t.getMinutes() << 5) | (t.getSeconds() >> 1);
    const dosDate = ((Math.max(1980, t.getFullYear()) - 1980) << 9) | ((t.getMonth() + 1) << 5) | t.getDate();
    const crc = crc32(bytes);
    const local = new DataView(new ArrayBuffer(30));
    local.setUint32(0, 0x04034b50, true);
    local.setUint16(4, 20, true);
    local.setUint16(6, 0x800, true);
    local.setUint16(8, 0, true);
    local.setUint16(10, dosTime, true);
    local.setUint16(12, dosDate, true);
    local.setUint32(14, crc, true);
    local.setUint32(18, bytes.length, true);
    local.setUint32(22, bytes.length, true);
    local.setUint16(26, name.length, true);
    parts.push(local.buffer, name, bytes);
    const entry = new DataView(new ArrayBuffer(46));
    entry.setUint32(0, 0x02014b50, true);
    entry.setUint16(4, 0x031e, true);  // made on Unix: the mode below counts
    entry.setUint16(6, 20, true);
    entry.setUint16(8, 0x800, true);
    entry.setUint16(12, dosTime, true);
    entry.setUint16(14, dosDate, true);
    entry.setUint32(16, crc, true);
    entry.setUint32(20, bytes.length, true);
    entry.setUint32(24, bytes.length, true);
    entry.setUint16(28, name.length, true);
    entry.setUint32(38, (0o100644 << 16) >>> 0, true);
    entry.setUint32(42, offset, true);
    central.push(entry.buffer, name);
    offset += 30 + name.length + bytes.length;
  }
  const dirSize = central.reduce((n, part) => n + part.byteLength, 0);
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054b50, true);
  end.setUint16(8, files.length, true);
  end.setUint16(10, files.length, true);
  end.setUint32(12, dirSize, true);
  end.setUint32(16, offset, true);
  return new Blob([...parts, ...central, end.buffer], { type: 'application/zip' });
}
