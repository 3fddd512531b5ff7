// Touch on the picture, as the mouse and keys the game knows: a tap is a click, a long press the
// right button held until the finger lifts (the text hidden meanwhile; the slot menu closed), a
// swipe down the backlog (Page Up), a tap with two fingers the menu (F10). The page takes the touches before SDL sees them, so none
// counts twice.

const LONG_PRESS_MS = 500;
const MOVE_PX = 12;
const SWIPE_PX = 60;

export function attachTouch(frame, win) {
  const canvas = win.document.getElementById('canvas');
  if (!canvas) return;
  let start = null;
  let fingers = 0;
  let timer = null;
  let pressed = false;

  const mouse = (type, x, y, button) => {
    canvas.dispatchEvent(new win.MouseEvent(type, {
      clientX: x, clientY: y, screenX: x, screenY: y, button, buttons: type === 'mouseup' ? 0 : 1 << (button === 2 ? 1 : 0),
      bubbles: true, cancelable: true, view: win,
    }));
  };
  const click = (x, y, button) => {
    mouse('mousemove', x, y, 0);
    mouse('mousedown', x, y, button);
    mouse('mouseup', x, y, button);
  };
  const key = (name, code, keyCode) => {
    for (const type of ['keydown', 'keyup']) {
      win.dispatchEvent(new win.KeyboardEvent(type, { key: name, code, keyCode, which: keyCode, bubbles: true, cancelable: true }));
    }
  };

  const take = (e) => {
    e.preventDefault();
    e.stopImmediatePropagation();
  };
  win.addEventListener('touchstart', (e) => {
    if (e.target !== canvas) return;
    take(e);
    fingers = Math.max(fingers, e.touches.length);
    if (e.touches.length === 1) {
      const t = e.touches[0];
      start = { x: t.clientX, y: t.clientY, time: performance.now(), moved: false };
      pressed = false;
      clearTimeout(timer);
      timer = setTimeout(() => {
        if (start && !start.moved && fingers === 1) {
          pressed = true;
          mouse('mousemove', start.x, start.y, 0);
          mouse('mousedown', start.x, start.y, 2);
        }
      }, LONG_PRESS_MS);
    }
  }, { capture: true, passive: false });
  win.addEventListener('touchmove', (e) => {
    if (e.target !== canvas || !start) return;
    take(e);
    const t = e.touches[0];
    if (Math.hypot(t.clientX - start.x, t.clientY - start.y) > MOVE_PX) start.moved = true;
    start.lastY = t.clientY;
    start.lastX = t.clientX;
  }, { capture: true, passive: false });
  const end = (e) => {
    if (e.target !== canvas) return;
    take(e);
    if (e.touches.length) return;  // a finger is still down: the gesture is not over
    clearTimeout(timer);
    const s = start;
    const count = fingers;
    start = null;
    fingers = 0;
    if (pressed) {
      pressed = false;
      mouse('mouseup', s.x, s.y, 2);
      return;
    }
    if (!s || e.type === 'touchcancel') return;
    if (count >= 2) {
      key('F10', 'F10', 121);
      return;
    }
    const dy = (s.lastY ?? s.y) - s.y;
    const dx = (s.lastX ?? s.x) - s.x;
    if (s.moved) {
      if (dy > SWIPE_PX && Math.abs(dy) > 2 * Math.abs(dx)) key('PageUp', 'PageUp', 33);
      return;
    }
    click(s.x, s.y, 0);
  };
  win.addEventListener('touchend', end, { capture: true, passive: false });
  win.addEventListener('touchcancel', end, { capture: true, passive: false });
}
