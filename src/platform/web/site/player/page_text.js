// The text the player reads, on the page: the program's text-out stream (one JSON object a line,
// the fields of docs/text-out.md) comes through a device of the file system, becomes a twd3-text
// event on the window for texthooker pages and extensions, and, with the page's switch on, a
// real text element beside the picture (selectable, for pop-up dictionaries) and an aria-live
// region that screen readers announce.

const decoder = new TextDecoder();
// Paragraphs kept in the view.
const KEPT = 200;

// Makes `path` a character device: every line the program writes to it is handed to `onEvent` as
// the object it holds. The program is then started with --text-out `path`.
export function textDevice(FS, onEvent, path = '/dev/twd3-text') {
  let pending = '';
  const id = FS.makedev(64, 33);
  FS.registerDevice(id, {
    open() {},
    close() {},
    read() { return 0; },
    write(stream, buffer, offset, length) {
      pending += decoder.decode(buffer.subarray(offset, offset + length), { stream: true });
      let end;
      while ((end = pending.indexOf('\n')) >= 0) {
        const line = pending.slice(0, end);
        pending = pending.slice(end + 1);
        if (!line) continue;
        let event;
        try {
          event = JSON.parse(line);
        } catch {
          continue;
        }
        try {
          onEvent(event);
        } catch (e) {
          console.error('twd3: the page text failed:', e);
        }
      }
      return length;
    },
  });
  FS.mkdev(path, 0o666, id);
  return path;
}

// The twd3-text event: `detail` is the stream's object as it is.
export function dispatchTextEvent(event, target = window) {
  target.dispatchEvent(new CustomEvent('twd3-text', { detail: event }));
}

// The page's text: what was read so far on this page, and the choices; announced as it comes.
export class PageText {
  // `view` holds the selectable text, `live` is the aria-live region (polite).
  constructor(view, live) {
    this.view = view;
    this.live = live;
    this.enabled = false;
  }

  setEnabled(on) {
    this.enabled = on;
    this.view.hidden = !on;
    if (!on) {
      this.view.replaceChildren();
      this.live.textContent = '';
    }
  }

  handle(event) {
    if (!this.enabled || !event || typeof event.event !== 'string') return;
    switch (event.event) {
      case 'text':
        this.addText(String(event.text ?? ''));
        break;
      case 'choice':
        this.showChoices(Array.isArray(event.options) ? event.options.map(String) : []);
        break;
      case 'chosen':
        this.markChosen(Number(event.index));
        break;
      case 'box':
        this.announce(String(event.text ?? ''));
        break;
      case 'caption':
        this.view.setAttribute('aria-label', String(event.text ?? ''));
        break;
      default:
        break;  // events to come are ignored, as the stream's readers must
    }
  }

  // Each text event is a paragraph, the newest last and in view; the stream says nothing of pages,
  // so the view keeps the last ones read, as a backlog does.
  addText(text) {
    const paragraph = document.createElement('p');
    paragraph.className = 'twd3-text';
    paragraph.lang = 'ja';
    text.split('\n').forEach((line, i) => {
      if (i) paragraph.append(document.createElement('br'));
      paragraph.append(line);
    });
    this.append(paragraph);
    this.announce(text);
  }

  append(element) {
    this.view.append(element);
    while (this.view.childElementCount > KEPT) this.view.firstElementChild.remove();
    if (element.scrollIntoView) element.scrollIntoView({ block: 'end' });
  }

  showChoices(options) {
    const list = document.createElement('ol');
    list.className = 'twd3-choices';
    list.lang = 'ja';
    for (const option of options) {
      const item = document.createElement('li');
      item.textContent = option;
      list.append(item);
    }
    this.append(list);
    this.announce(options.join('、'));
  }

  markChosen(index) {
    const lists = this.view.querySelectorAll('.twd3-choices');
    const list = lists[lists.length - 1];
    const item = list && list.children[index];
    if (item) item.setAttribute('aria-current', 'true');
  }

  announce(text) {
    // A region changed to the same words is not read again: set it anew each time.
    this.live.textContent = '';
    this.live.textContent = text;
  }
}
