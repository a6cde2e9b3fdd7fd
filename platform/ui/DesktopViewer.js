// The live desktop's page: one picture per display, placed as the displays lie (a point is a CSS
// pixel), each a canvas that the parts of it that changed are drawn onto as they come; and every
// pointer, wheel and key event sent at once, without waiting for the answer to the one before
// (a click's release does not wait a round trip behind its press), each numbered so that the
// application takes them in the order they were made; while as many as it takes are on their
// way, pointer moves are coalesced and the inputs that wait are sent together.
'use strict';
(() => {
  const token = new URLSearchParams(location.search).get('t') || '';
  const desktop = document.getElementById('desktop');
  let bounds = { minX: 0, maxY: 0 };
  const pictures = new Map();

  const queue = [];
  // This page's name for itself and the number of its last post: a reload starts a new order.
  const pageName = Array.from(crypto.getRandomValues(new Uint8Array(12)),
    (byte) => byte.toString(16).padStart(2, '0')).join('');
  let posted = 0;
  let onTheirWay = 0;
  function send(input) {
    const last = queue[queue.length - 1];
    if (input.op === 'move' && last && last.op === 'move') queue[queue.length - 1] = input;
    else queue.push(input);
    pump();
  }
  function pump() {
    // As many on their way as the application takes (mostPostsOnTheirWay).
    while (queue.length > 0 && onTheirWay < 4) {
      // As many as the application takes in one request, within its size.
      const texts = [JSON.stringify(queue.shift())];
      let length = texts[0].length;
      while (queue.length > 0 && texts.length < 16) {
        const next = JSON.stringify(queue[0]);
        if (length + next.length + texts.length + 2 > 3072) break;
        texts.push(next);
        length += next.length;
        queue.shift();
      }
      ++onTheirWay;
      fetch('/input', { method: 'POST', headers: { 'Content-Type': 'application/json',
        'X-Moorlane-Token': token, 'X-Moorlane-Sequence': pageName + ':' + (++posted) },
        body: texts.length === 1 ? texts[0] : '[' + texts.join(',') + ']' })
        .catch(() => { /* the application went: nothing to tell */ })
        .finally(() => {
          --onTheirWay;
          pump();
        });
    }
  }
  const modifiersOf = (event) => [
    event.shiftKey && 'shift', event.ctrlKey && 'control', event.altKey && 'option',
    event.metaKey && 'command'].filter(Boolean);
  const at = (event) => {
    const box = desktop.getBoundingClientRect();
    return { x: bounds.minX + (event.clientX - box.left), y: bounds.maxY - (event.clientY - box.top) };
  };

  desktop.addEventListener('pointermove', (event) => send({ op: 'move', ...at(event) }));
  desktop.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    keyDialog = null;
    if (layer.contains(document.activeElement)) document.activeElement.blur();
    desktop.setPointerCapture(event.pointerId);
    send({ op: 'down', button: event.button === 2 ? 1 : 0, modifiers: modifiersOf(event), ...at(event) });
  });
  desktop.addEventListener('pointerup', (event) => {
    send({ op: 'up', button: event.button === 2 ? 1 : 0, modifiers: modifiersOf(event), ...at(event) });
  });
  desktop.addEventListener('contextmenu', (event) => event.preventDefault());
  desktop.addEventListener('wheel', (event) => {
    event.preventDefault();
    send({ op: 'move', ...at(event) });
    // Lines or pages come from a notched wheel, pixels from a trackpad or a smooth wheel.
    send({ op: 'wheel', dx: -event.deltaX, dy: -event.deltaY, lines: event.deltaMode !== 0 });
  }, { passive: false });
  // The alerts and panels the application shows, over the main display: a person's clicks,
  // texts and Return or Escape there are acts on the dialog they were made on.
  const layer = document.getElementById('ml-root');
  const dialogOf = (element) => element.closest('[data-alert], [data-panel]');
  const topDialog = () => [...layer.querySelectorAll('[data-alert], [data-panel]')].at(-1) ?? null;
  const isPanel = (dialog) => dialog.dataset.panel !== undefined;
  // The keys go where the person works, as the pointer does: to a dialog that holds the desktop
  // (a modal one) while it is shown, to another one only while it is the key window (the person
  // clicked in it, or its field took the keyboard as it came), else to the desktop. A press on
  // the desktop makes the desktop the key window again.
  let keyDialog = null;
  const holdsDesktop = (dialog) => dialog.querySelector('[aria-modal="true"]') !== null;
  const dialogWithKeys = () => {
    const dialog = topDialog();
    if (dialog === null) return null;
    const focused = document.activeElement;
    return holdsDesktop(dialog) || dialogKey(dialog) === keyDialog ||
      (focused !== null && focused !== document.body && dialog.contains(focused)) ? dialog : null;
  };
  layer.addEventListener('pointerdown', (event) => {
    const dialog = event.target.closest('.ml-panel') && dialogOf(event.target);
    if (dialog) keyDialog = dialogKey(dialog);
  }, { capture: true });
  const dialogAct = (dialog, value) => send(isPanel(dialog)
    ? { op: 'panel', value: { panel: Number(dialog.dataset.panel),
        listing: Number(dialog.dataset.panelListing), ...value } }
    : { op: 'alert', value: { alert: Number(dialog.dataset.alert), ...value } });
  layer.addEventListener('click', (event) => {
    const dialog = dialogOf(event.target);
    if (dialog === null) return;
    const button = event.target.closest('[data-alert-button]');
    const act = event.target.closest('[data-panel-act]');
    const entry = event.target.closest('[data-panel-entry]');
    if (button !== null) {
      dialogAct(dialog, { act: 'press', button: Number(button.dataset.alertButton) });
    } else if (act !== null && !act.disabled) {
      dialogAct(dialog, { act: act.dataset.panelAct });
    } else if (entry !== null) {
      dialogAct(dialog, { act: event.detail >= 2 ? 'open' : 'select',
        entry: Number(entry.dataset.panelEntry),
        extend: event.shiftKey || event.metaKey || event.ctrlKey });
    }
  });
  layer.addEventListener('input', (event) => {
    const dialog = dialogOf(event.target);
    if (dialog === null) return;
    if (event.target.matches('[data-panel-name]')) {
      dialogAct(dialog, { act: 'name', name: event.target.value });
    } else if (event.target.matches('[data-alert-field]')) {
      dialogAct(dialog, { act: 'field', field: Number(event.target.dataset.alertField),
        text: event.target.value });
    }
  });
  layer.addEventListener('change', (event) => {
    const dialog = dialogOf(event.target);
    if (dialog !== null && event.target.matches('[data-alert-check]')) {
      dialogAct(dialog, { act: 'check', which: event.target.dataset.alertCheck,
        on: event.target.checked });
    }
  });
  // A dialog's field keeps its text, caret and focus across the dialogs drawn again; a new
  // dialog's first field takes the keyboard (a save panel's name before its extension chosen).
  const dialogKey = (dialog) => (isPanel(dialog) ? 'p' : 'a') + (dialog.dataset.panel ?? dialog.dataset.alert);
  const seen = new Set();
  const drawDialogs = (data) => {
    const active = document.activeElement;
    const field = active instanceof HTMLInputElement && active.type === 'text' &&
      layer.contains(active) ? active : null;
    // The open panel's list keeps the keyboard across its panels drawn again, its chosen entry
    // in view.
    const list = active instanceof Element && active.matches('[data-panel-list]') &&
      layer.contains(active) ? dialogKey(dialogOf(active)) : null;
    const kept = field && { dialog: dialogKey(dialogOf(field)), value: field.value,
      selector: field.matches('[data-panel-name]') ? '[data-panel-name]'
        : '[data-alert-field="' + field.dataset.alertField + '"]',
      caret: [field.selectionStart, field.selectionEnd] };
    layer.style.left = (data.x - bounds.minX) + 'px';
    layer.style.top = (bounds.maxY - data.y - data.height) + 'px';
    layer.style.width = data.width + 'px';
    layer.style.height = data.height + 'px';
    layer.innerHTML = data.html;
    for (const dialog of layer.querySelectorAll('[data-alert], [data-panel]')) {
      const key = dialogKey(dialog);
      const again = kept && kept.dialog === key ? dialog.querySelector(kept.selector) : null;
      if (again) {
        again.value = kept.value;
        again.focus({ preventScroll: true });
        again.setSelectionRange(kept.caret[0], kept.caret[1]);
      } else if (list === key || (!seen.has(key) && isPanel(dialog) &&
          dialog.querySelector('[data-panel-name]') === null)) {
        dialog.querySelector('[data-panel-list]')?.focus({ preventScroll: true });
      } else if (!seen.has(key)) {
        const first = dialog.querySelector('[data-alert-first], [data-panel-name]');
        if (first) {
          const dot = first.matches('[data-panel-name]') ? first.value.lastIndexOf('.') : -1;
          first.focus({ preventScroll: true });
          first.setSelectionRange(0, dot > 0 ? dot : first.value.length);
        }
      }
      dialog.querySelector('[data-panel-list] [aria-selected="true"]')
        ?.scrollIntoView({ block: 'nearest' });
      seen.add(key);
    }
  };

  document.addEventListener('keydown', (event) => {
    const dialog = dialogWithKeys();
    if (dialog !== null) {
      // Return is the default button, Escape the one that takes it; other keys stay in the
      // dialog's fields.
      if (['Enter', 'NumpadEnter', 'Escape'].includes(event.code)) {
        event.preventDefault();
        const escape = event.code === 'Escape';
        dialogAct(dialog, isPanel(dialog) ? { act: escape ? 'cancel' : 'confirm' }
          : { act: escape ? 'escape' : 'return' });
        return;
      }
      const listKey = panelListKey(event);
      if (listKey !== null) {
        event.preventDefault();
        dialogAct(dialog, listKey);
      } else if (isPanel(dialog) && panelTabWithin(dialog, event)) {
        event.preventDefault();
      }
      return;
    }
    event.preventDefault();
    send({ op: 'key', code: event.code, modifiers: modifiersOf(event),
           characters: event.key.length === 1 ? event.key : '' });
  });

  const events = new EventSource('/events?t=' + encodeURIComponent(token));
  // Each event is handled once those before it are: a picture's parts are decoded first, so that
  // the menus and dialogs sent after it never show ahead of it.
  let handled = Promise.resolve();
  const inOrder = (name, handle) => events.addEventListener(name, (message) => {
    const data = JSON.parse(message.data);
    handled = handled.then(() => handle(data)).catch(() => {});
  });
  inOrder('displays', (data) => {
    const displays = data.displays;
    bounds = {
      minX: Math.min(...displays.map((d) => d.x)), maxX: Math.max(...displays.map((d) => d.x + d.width)),
      minY: Math.min(...displays.map((d) => d.y)), maxY: Math.max(...displays.map((d) => d.y + d.height)),
    };
    desktop.style.width = (bounds.maxX - bounds.minX) + 'px';
    desktop.style.height = (bounds.maxY - bounds.minY) + 'px';
    desktop.replaceChildren();
    pictures.clear();
    for (const d of displays) {
      const picture = document.createElement('canvas');
      picture.setAttribute('role', 'img');
      picture.setAttribute('aria-label', 'Display ' + d.id);
      picture.dataset.display = String(d.id);
      picture.width = 0;
      picture.height = 0;
      picture.style.left = (d.x - bounds.minX) + 'px';
      picture.style.top = (bounds.maxY - d.y - d.height) + 'px';
      picture.style.width = d.width + 'px';
      picture.style.height = d.height + 'px';
      desktop.appendChild(picture);
      pictures.set(d.id, picture);
    }
  });
  // The open menus as the page's own elements over their pictures, for assistive software.
  const menus = document.createElement('div');
  menus.id = 'menus';
  const place = (element, frame, within) => {
    element.style.left = (frame.x - within.x) + 'px';
    element.style.top = (within.y + within.height - frame.y - frame.height) + 'px';
    element.style.width = frame.width + 'px';
    element.style.height = frame.height + 'px';
  };
  inOrder('menus', (data) => {
    menus.replaceChildren();
    const whole = { x: bounds.minX, y: bounds.minY, height: bounds.maxY - bounds.minY };
    for (const open of data.menus) {
      const menu = document.createElement('div');
      menu.setAttribute('role', 'menu');
      if (open.title) menu.setAttribute('aria-label', open.title);
      place(menu, open, whole);
      for (const shown of open.rows) {
        const row = document.createElement('div');
        if (shown.separator) {
          row.setAttribute('role', 'separator');
        } else {
          row.setAttribute('role', shown.state === 'off' ? 'menuitem' : 'menuitemcheckbox');
          if (shown.state !== 'off') {
            row.setAttribute('aria-checked', shown.state === 'on' ? 'true' : 'mixed');
          }
          if (!shown.enabled) row.setAttribute('aria-disabled', 'true');
          if (shown.submenu) row.setAttribute('aria-haspopup', 'menu');
          row.textContent = shown.title;
        }
        place(row, shown, open);
        menu.appendChild(row);
      }
      menus.appendChild(menu);
    }
    desktop.appendChild(menus);
  });
  inOrder('dialogs', drawDialogs);
  // The parts of a display's picture that changed, each at its place in the picture's pixels,
  // their pixels packed onto a few PNG sheets, drawn together once the sheets are decoded. A
  // picture's sheets are decoded as soon as it comes, beside those of the pictures before it,
  // and drawn in its turn.
  const bytesOf = Uint8Array.fromBase64 ? (text) => Uint8Array.fromBase64(text) : (text) => {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  };
  // Decoded off the page's thread, each as it is, without a colour conversion.
  const decoded = (frame) => Promise.all(frame.sheets.map((png) =>
    createImageBitmap(new Blob([bytesOf(png)], { type: 'image/png' }),
      { colorSpaceConversion: 'none', premultiplyAlpha: 'premultiply' })));
  const drawFrame = (frame, sheets) => {
    const picture = pictures.get(frame.display);
    if (picture) {
      if (picture.width !== frame.width || picture.height !== frame.height) {
        picture.width = frame.width;
        picture.height = frame.height;
      }
      const context = picture.getContext('2d');
      context.imageSmoothingEnabled = false;
      for (const tile of frame.tiles) {
        context.clearRect(tile.x, tile.y, tile.width, tile.height);
        context.drawImage(sheets[tile.sheet], tile.sx, tile.sy, tile.width, tile.height,
          tile.x, tile.y, tile.width, tile.height);
      }
      picture.dataset.generation = String(frame.generation);
      desktop.dataset.generation = String(frame.generation);
    }
    for (const sheet of sheets) sheet.close();
  };
  events.addEventListener('frame', (message) => {
    const frame = JSON.parse(message.data);
    const parts = decoded(frame);
    // A picture that cannot be decoded is skipped, as a handler that failed.
    parts.catch(() => {});
    handled = handled.then(async () => drawFrame(frame, await parts)).catch(() => {});
  });
})();
