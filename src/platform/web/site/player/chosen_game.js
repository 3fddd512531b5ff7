// What the player gave the page, made into what the program takes: a game folder, or a disc image
// with the files its sheet names beside it. The program itself then decides as it does natively
// (a folder holding only an image plays the image); the page only names what it can tell is
// missing before the program starts.

import { readZip, ZipError } from './zip.js';

const SHEETS = ['.cue', '.ccd', '.mds', '.toc'];
const SECTORS = ['.iso', '.bin', '.img', '.mdf', '.nrg'];

const lower = (s) => s.toLowerCase();
const extensionOf = (name) => {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : lower(name.slice(dot));
};
const stemOf = (name) => {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? name : name.slice(0, dot);
};
const lastPart = (name) => name.split(/[\\/]/).pop();

export class ChoiceError extends Error {}

// The chosen files of an <input type=file> (with webkitdirectory, each knows its path in the
// folder): [{ path, blob, mtime }].
export function entriesOfFileList(list) {
  return Array.from(list, (file) => ({
    path: file.webkitRelativePath || file.name,
    blob: file,
    mtime: file.lastModified,
  }));
}

// The same for what was dropped: folders are walked.
export async function entriesOfDrop(dataTransfer) {
  const items = Array.from(dataTransfer.items || []).map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry());
  if (!items.length || items.some((item) => !item)) return entriesOfFileList(dataTransfer.files);
  const out = [];
  const walk = async (entry, prefix) => {
    if (entry.isFile) {
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
      out.push({ path: prefix + entry.name, blob: file, mtime: file.lastModified });
    } else if (entry.isDirectory) {
      const reader = entry.createReader();
      for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (!batch.length) break;
        for (const child of batch) await walk(child, prefix + entry.name + '/');
      }
    }
  };
  for (const entry of items) await walk(entry, '');
  return out;
}

// The same for a folder or files kept as handles (the File System Access API).
export async function entriesOfHandles(handles) {
  const out = [];
  const walk = async (handle, prefix) => {
    if (handle.kind === 'file') {
      const file = await handle.getFile();
      out.push({ path: prefix + handle.name, blob: file, mtime: file.lastModified });
    } else {
      for await (const child of handle.values()) await walk(child, prefix + handle.name + '/');
    }
  };
  for (const handle of handles) await walk(handle, '');
  return out;
}

function decodeSheet(bytes) {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder('shift_jis').decode(bytes);
  }
}

// The files a cue sheet names, as it writes them.
export function cueFiles(text) {
  const names = [];
  for (const line of text.split(/\r\n|\r|\n/)) {
    const m = /^\s*FILE\s+(?:"([^"]*)"|(\S+))/i.exec(line);
    if (m) names.push(m[1] !== undefined ? m[1] : m[2]);
  }
  return names;
}

// The files that must come with the sheet `sheet`: the cue's FILE lines, a .ccd's .img, an .mds's
// .mdf, each by the name the native readers look for beside the sheet.
async function companionsOf(sheet) {
  const ext = extensionOf(sheet.path);
  const stem = stemOf(lastPart(sheet.path));
  if (ext === '.cue') {
    if (sheet.blob.size > (1 << 20)) return [];
    return cueFiles(decodeSheet(new Uint8Array(await sheet.blob.arrayBuffer())));
  }
  if (ext === '.ccd') return [stem + '.img'];
  if (ext === '.mds') return [stem + '.mdf'];
  return [];
}

function listed(names) {
  return names.length === 1 ? names[0] : names.slice(0, -1).join(', ') + ' and ' + names[names.length - 1];
}

// The game in the chosen entries: { kind: 'folder' | 'disc', name, files, entry } where `files`
// go at the root of the mount point and `entry` is what the program is given, relative to it.
// Throws ChoiceError when something the page can tell is missing.
export async function gameOfEntries(entries, zipName = null) {
  entries = entries.filter((e) => e.path && !e.path.endsWith('/'));
  if (!entries.length) throw new ChoiceError('nothing was chosen');
  const flat = entries.every((e) => !e.path.includes('/'));
  if (flat && entries.length === 1 && extensionOf(entries[0].path) === '.zip') {
    const zip = entries[0];
    let inner;
    try {
      inner = await readZip(zip.blob, zip.path);
    } catch (e) {
      if (e instanceof ZipError) throw new ChoiceError(e.message);
      throw e;
    }
    return gameOfEntries(inner, zip.path);
  }
  const tops = new Set(entries.map((e) => (e.path.includes('/') ? e.path.split('/')[0] : '')));
  if (!flat && tops.size === 1 && !tops.has('')) {
    // One folder: the game, or the folder of its disc image; either way the program decides.
    const name = [...tops][0];
    return { kind: 'folder', name, files: entries, entry: name };
  }
  if (!flat) {
    // A zip whose files are not inside one folder is the game folder itself, named after it.
    const name = zipName ? stemOf(lastPart(zipName)) : 'game';
    return { kind: 'folder', name, files: entries.map((e) => ({ ...e, path: name + '/' + e.path })), entry: name };
  }
  const byName = new Map(entries.map((e) => [lower(e.path), e]));
  const sheets = entries.filter((e) => SHEETS.includes(extensionOf(e.path)));
  const sectors = entries.filter((e) => SECTORS.includes(extensionOf(e.path)));
  const scenario = byName.has('0.txt') || byName.has('0.scp');
  if (scenario || (!sheets.length && !sectors.length)) {
    // Loose files of a game (or of nothing: the program says what is missing).
    const name = zipName ? stemOf(lastPart(zipName)) : 'game';
    return { kind: 'folder', name, files: entries.map((e) => ({ ...e, path: name + '/' + e.path })), entry: name };
  }
  if (sheets.length > 1) {
    throw new ChoiceError(`${listed(sheets.map((s) => s.path))} are several disc images: choose one at a time`);
  }
  const image = sheets[0] || (sectors.length === 1 ? sectors[0] : null);
  if (!image) {
    throw new ChoiceError(`${listed(sectors.map((s) => s.path))} are several disc images without a sheet: choose the .cue, .ccd or .mds with its files`);
  }
  const missing = [];
  for (const wanted of await companionsOf(image)) {
    if (!byName.has(lower(lastPart(wanted)))) missing.push(lastPart(wanted));
  }
  if (missing.length) {
    const verb = missing.length === 1 ? 'is' : 'are';
    throw new ChoiceError(`${listed(missing)} ${verb} missing: choose ${missing.length === 1 ? 'it' : 'them'} together with ${image.path}`);
  }
  return { kind: 'disc', name: stemOf(image.path), files: entries, entry: image.path };
}
