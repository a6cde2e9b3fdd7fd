// The settings pages' script: it draws each render it is sent (the page whole, or the boxes that
// changed since the render it drew last), keeps the focused field and its caret across renders,
// and sends every click, change, text and key with the generation it was made on. It decides
// nothing of the layout.
'use strict';
(() => {
  const token = new URLSearchParams(location.search).get('t') || '';
  const root = document.getElementById('ml-root');
  const spoken = document.getElementById('ml-announce');
  let generation = 0;

  // The virtual key codes the application's keyboard tables are written in.
  const keyCodes = {
    KeyA: 0, KeyS: 1, KeyD: 2, KeyF: 3, KeyH: 4, KeyG: 5, KeyZ: 6, KeyX: 7, KeyC: 8, KeyV: 9,
    KeyB: 11, KeyQ: 12, KeyW: 13, KeyE: 14, KeyR: 15, KeyY: 16, KeyT: 17, Digit1: 18,
    Digit2: 19, Digit3: 20, Digit4: 21, Digit6: 22, Digit5: 23, Equal: 24, Digit9: 25,
    Digit7: 26, Minus: 27, Digit8: 28, Digit0: 29, BracketRight: 30, KeyO: 31, KeyU: 32,
    BracketLeft: 33, KeyI: 34, KeyP: 35, Enter: 36, KeyL: 37, KeyJ: 38, Quote: 39, KeyK: 40,
    Semicolon: 41, Backslash: 42, Comma: 43, Slash: 44, KeyN: 45, KeyM: 46, Period: 47,
    Tab: 48, Space: 49, Backquote: 50, Backspace: 51, Escape: 53, NumpadEnter: 76,
    ContextMenu: 110, Home: 115, PageUp: 116, Delete: 117, End: 119, PageDown: 121,
    ArrowLeft: 123, ArrowRight: 124, ArrowDown: 125, ArrowUp: 126,
  };

  const nodeOf = (element) => {
    const found = element && element.closest ? element.closest('[data-node]') : null;
    return found && root.contains(found) ? found.dataset.node : null;
  };
  const isTextInput = (element) =>
    element instanceof HTMLInputElement &&
    ['text', 'search', 'password', ''].includes(element.getAttribute('type') || '');

  // One action at a time, in order, each with the generation of the page it was made on and
  // the node it names there: the application runs it on its page as it is when it arrives, and
  // refuses only one whose node is gone, so nothing is sent twice. The server holds few
  // connections, and a burst of pointer moves must not crowd out a click. A
  // waiting hover, text or pointer move gives way to a newer one for the same node (a hover to
  // any newer hover): the application lays the page out again after each, and only the last
  // one counts.
  const queue = [];
  let sending = false;
  // The text typed into each field that the page has not yet drawn a render of: a render made
  // before the application saw it would otherwise put the older text back under the keys still
  // being typed. Each with the generation that shows it, once the application answered.
  const typing = new Map();
  // What runs when the application answers that it did not take an action (a key no control
  // took), by the action.
  const unhandled = new WeakMap();
  function act(node, op, value, otherwise) {
    if (node === null) return;
    const body = { generation, node, op };
    if (otherwise) unhandled.set(body, otherwise);
    if (value !== undefined) body.value = value;
    if (op === 'type') typing.set(node, { value, shownIn: Infinity });
    if (op === 'focus') focusPending += 1;
    if (movesFocus(op)) settling += 1;
    const isMove = (body) => body.op === 'pointer' && body.value.phase === 'move';
    const isName = (body) => body.op === 'panel' && body.value.act === 'name';
    const replaces = (op === 'hover' || op === 'type' || isMove(body) || isName(body))
      ? queue.findIndex((waiting) => waiting.op === op &&
          (op === 'hover' || waiting.node === node) && (op !== 'pointer' || isMove(waiting)) &&
          (op !== 'panel' || isName(waiting)))
      : -1;
    if (replaces >= 0) queue.splice(replaces, 1);
    queue.push(body);
    pump();
  }
  // Busy while actions wait or are on their way, their answers included: assistive tools and
  // scripts can tell when the page has settled.
  const busy = (on) => {
    sending = on;
    root.setAttribute('aria-busy', on ? 'true' : 'false');
  };
  // What the page sends of its own accord, not a person's input.
  const ownAccord = (body) => body.op === 'hover' || body.op === 'focus' || body.op === 'resend' ||
    body.op === 'composition' || (body.op === 'pointer' && body.value.phase === 'move');
  async function pump() {
    if (sending) return;
    busy(true);
    while (queue.length > 0) {
      const body = queue.shift();
      let response = null;
      try {
        response = await fetch('/act', {
          method: 'POST',
          headers: { 'Content-Type': 'application/json', 'X-Moorlane-Token': token },
          body: JSON.stringify(body),
        });
      } catch (error) {
        // The application went away; the page stays as it was last drawn.
      }
      // Refused: what it was made on is gone from the page (the application sent the page as it
      // is now). A person's input is not lost without a word: the page says so.
      if (response !== null && response.status === 409 && !ownAccord(body)) {
        spoken.textContent = '';
        spoken.textContent = 'Nothing was done: what it was made on is no longer there.';
      }
      let answer = null;
      try {
        if (response !== null) answer = await response.json();
      } catch (error) {
        // No answer to read: the act did nothing, and renders from now on tell where the
        // focus is.
      }
      const answered = answer !== null && Number.isInteger(answer.generation)
        ? answer.generation : -1;
      const typed = body.op === 'type' ? typing.get(body.node) : undefined;
      if (typed !== undefined && typed.value === body.value) {
        typed.shownIn = answered;
        if (generation >= answered) typing.delete(body.node);
      }
      if (body.op === 'focus') {
        focusPending -= 1;
        focusStaleUpTo = Math.max(focusStaleUpTo, answered);
      }
      if (movesFocus(body.op)) {
        settling -= 1;
        settledAt = Math.max(settledAt, answered);
      }
      if (response !== null && response.ok && unhandled.has(body) && answer !== null &&
          answer.handled === false) {
        unhandled.get(body)();
      }
      releaseKeys();
    }
    busy(false);
  }

  // Keys wait while the application may still move the focus: from an act that can move it
  // (Command-K to the search field, Return in a name field, a click) until its answer came
  // and the page drew the render it names. Then they go on in the order pressed, to where the
  // focus is then, as a window's keys wait in its queue for the responder an event made; else
  // the letters typed right after Command-K would go to the page, or into the field out of
  // order.
  const movesFocus = (op) => op === 'key' || op === 'click' || op === 'action' || op === 'menu';
  let settling = 0;
  let settledAt = -1;
  const heldKeys = [];
  const keysWait = () => settling > 0 || generation < settledAt;
  function releaseKeys() {
    while (heldKeys.length > 0 && !keysWait()) {
      const held = heldKeys.shift();
      keyDown({ ...held, target: document.activeElement ?? document.body, held: true,
        preventDefault() {} });
    }
  }

  // An act on the open or save panel drawn over the page, naming the panel and the listing it
  // was made on (its entries by their index there).
  const panelShown = () => root.querySelector(':scope > [data-panel]');
  function panelAct(value) {
    const panel = panelShown();
    if (panel === null) return;
    act(nodeOf(root.firstElementChild), 'panel', { panel: Number(panel.dataset.panel),
      listing: Number(panel.dataset.panelListing), ...value });
  }
  let lastPanel = null;

  // The node the last render marked focused, and whether a key went out since.
  let lastHeld = null;
  // While a render puts the focus back where the application holds it: the application knows,
  // and telling it again would draw the page anew, which puts the focus back again, and so on
  // while a person's clicks wait.
  let refocusing = false;
  const refocus = (field, options) => {
    refocusing = true;
    try {
      field.focus(options);
    } finally {
      refocusing = false;
    }
  };
  let keySent = false;
  // A render is drawn by changing the page only where it differs from the one before: an
  // element stays when the new one at its place has its tag and node, and takes the new one's
  // attributes and children; anything else is put in new. Replacing the whole page would make
  // the browser build, style, lay out and paint all of its thousands of elements again for each
  // click, which takes it far longer than the application takes for the render.
  const parser = document.createElement('template');
  const formStates = (element) => {
    // As a new element would start: a control shows what its attributes say, not what was
    // clicked or typed into it before the application answered.
    if (element instanceof HTMLInputElement) {
      const value = typedValue(element) ?? element.getAttribute('value') ?? '';
      // A box's value is its attribute itself (set, it would add one): only its check counts.
      if (element.value !== value && !['file', 'checkbox', 'radio'].includes(element.type)) {
        element.value = value;
      }
      element.checked = element.hasAttribute('checked');
    } else if (element instanceof HTMLOptionElement) {
      element.selected = element.hasAttribute('selected');
    } else if (element instanceof HTMLTextAreaElement) {
      if (element.value !== element.defaultValue) element.value = element.defaultValue;
    }
  };
  // A field keeps the text typed into it that the application has not answered yet: a render
  // made before it saw that text holds an older one.
  const typedValue = (element) => (isTextInput(element) && element.dataset.node !== undefined
    ? typing.get(element.dataset.node)?.value : undefined);
  const sameNode = (old, fresh) => old.nodeType === fresh.nodeType &&
    (old.nodeType !== Node.ELEMENT_NODE || (old.tagName === fresh.tagName &&
      old.getAttribute('data-node') === fresh.getAttribute('data-node')));
  // An element kept in place takes the new one's attributes and children.
  const update = (old, fresh) => {
    for (const name of old.getAttributeNames()) {
      if (!fresh.hasAttribute(name)) old.removeAttribute(name);
    }
    for (const name of fresh.getAttributeNames()) {
      const value = fresh.getAttribute(name);
      if (old.getAttribute(name) !== value) old.setAttribute(name, value);
    }
    morph(old, fresh);
    formStates(old);
  };
  const morph = (into, from) => {
    let old = into.firstChild;
    for (let fresh = from.firstChild; fresh !== null;) {
      const following = fresh.nextSibling;
      // An element gone from between its neighbours is taken out, so that those after it stay.
      if (old !== null && !sameNode(old, fresh) && old.nextSibling !== null &&
          sameNode(old.nextSibling, fresh)) {
        const gone = old;
        old = old.nextSibling;
        gone.remove();
      }
      if (old !== null && sameNode(old, fresh)) {
        if (old.nodeType === Node.ELEMENT_NODE) {
          update(old, fresh);
        } else if (old.nodeValue !== fresh.nodeValue) {
          old.nodeValue = fresh.nodeValue;
        }
        old = old.nextSibling;
      } else {
        into.insertBefore(fresh, old);
      }
      fresh = following;
    }
    while (old !== null) {
      const after = old.nextSibling;
      old.remove();
      old = after;
    }
  };
  const draw = (html) => {
    parser.innerHTML = html;
    morph(root, parser.content);
    parser.innerHTML = '';
  };
  // A render sent as the boxes that changed since the one drawn: each box drawn over the
  // element of its node, the rest of the page left as it is. False when a box has no one
  // element to go to (the page then asks for the render whole).
  const patch = (boxes) => {
    try {
      for (const html of boxes) {
        parser.innerHTML = html;
        const fresh = parser.content.firstChild;
        if (parser.content.childNodes.length !== 1 || !(fresh instanceof Element) ||
            !fresh.hasAttribute('data-node')) {
          return false;
        }
        const found = root.querySelectorAll(
          '[data-node="' + CSS.escape(fresh.getAttribute('data-node')) + '"]');
        if (found.length !== 1) return false;
        if (sameNode(found[0], fresh)) update(found[0], fresh);
        else found[0].replaceWith(fresh);
      }
      return true;
    } finally {
      parser.innerHTML = '';
    }
  };
  // A focused control by the anchor it is drawn in and its place among that anchor's controls:
  // what stays when a render builds the control anew under another node.
  const controls = 'input, select, button, textarea, [tabindex]';
  const anchorOf = (element) => {
    const anchored = element.closest('[data-anchor]');
    if (anchored === null || !root.contains(anchored)) return null;
    const all = [anchored, ...anchored.querySelectorAll(controls)]
      .filter((e) => e.matches(controls));
    return { name: anchored.dataset.anchor, index: all.indexOf(element) };
  };
  const byAnchor = (anchor) => {
    if (anchor === null || anchor.index < 0) return null;
    const found = root.querySelectorAll('[data-anchor="' + CSS.escape(anchor.name) + '"]');
    if (found.length !== 1) return null;
    const all = [found[0], ...found[0].querySelectorAll(controls)]
      .filter((e) => e.matches(controls));
    return all[anchor.index] ?? null;
  };
  // Set from a patch the page could not draw until the whole render it asked for comes.
  let resending = false;
  // The sheet or alert drawn over the page, by its node, and the node the focus goes back to
  // once it is gone.
  let modalShown = null;
  let returnTo = null;
  // The page's own focus moves the application has not answered yet, and the last generation
  // drawn before it answered the latest.
  let focusPending = 0;
  let focusStaleUpTo = -1;
  const events = new EventSource('/events?t=' + encodeURIComponent(token) + '&patches=1');
  events.addEventListener('render', (message) => {
    drawRender(JSON.parse(message.data));
    selectAsked();
    releaseKeys();
  });
  function drawRender(data) {
    if (data.html === undefined && (resending || data.base !== generation)) {
      // Made on a render this page did not draw: the whole one is on its way.
      if (!resending) {
        resending = true;
        act(nodeOf(root.firstElementChild) ?? '', 'resend');
      }
      return;
    }
    const active = document.activeElement;
    const focusedNode = active && root.contains(active) ? nodeOf(active) : null;
    const focusedAnchor = focusedNode !== null ? anchorOf(active) : null;
    const caret = isTextInput(active) ? [active.selectionStart, active.selectionEnd] : null;
    const nameField = isTextInput(active) && active.matches('[data-panel-name]')
      ? active.value : null;
    const panelList = active instanceof Element && active.matches('[data-panel-list]');
    // Each scroll area stays where it was scrolled: the new render's areas are the same nodes,
    // and what is drawn under the pointer must not move away from it.
    const positions = [...root.querySelectorAll('[data-scroll]')]
      .filter((area) => area.dataset.node && (area.scrollTop !== 0 || area.scrollLeft !== 0))
      .map((area) => [area.dataset.node, area.scrollLeft, area.scrollTop]);
    replacing = true;
    let drawn = true;
    try {
      if (data.html !== undefined) {
        resending = false;
        draw(data.html);
      } else {
        drawn = patch(data.patches);
      }
    } finally {
      replacing = false;
    }
    if (!drawn) {
      resending = true;
      act(nodeOf(root.firstElementChild) ?? '', 'resend');
      return;
    }
    generation = data.generation;
    for (const [node, { shownIn }] of typing) {
      if (shownIn <= generation) {
        typing.delete(node);
        continue;
      }
      const field = root.querySelector('[data-node="' + CSS.escape(node) + '"]');
      const typed = field ? typedValue(field) : undefined;
      if (typed !== undefined && field.value !== typed) field.value = typed;
    }
    for (const [node, x, y] of positions) {
      const area = root.querySelector('[data-node="' + CSS.escape(node) + '"]');
      if (area && area.hasAttribute('data-scroll')) {
        area.scrollLeft = x;
        area.scrollTop = y;
      }
    }
    root.dataset.generation = String(generation);
    // A slider whose keys are still running shows the value they reached; a pop-up list stays
    // open while its control is drawn.
    if (sliding !== null) {
      const input = root.querySelector('[data-node="' + CSS.escape(sliding.node) + '"]');
      if (input) input.value = String(sliding.value);
    }
    if (popup !== null) {
      const select = root.querySelector('[data-node="' + CSS.escape(popup.node) + '"]');
      if (select instanceof HTMLSelectElement && !select.disabled) {
        select.setAttribute('aria-expanded', 'true');
      } else {
        closePopup();
      }
    }
    // A panel over the page keeps the keyboard: its name field keeps what is typed there, and
    // a new save panel starts with the name before its extension selected.
    const panel = panelShown();
    if (panel !== null) {
      const field = panel.querySelector('[data-panel-name]');
      if (field && nameField !== null) {
        field.value = nameField;
        field.focus({ preventScroll: true });
        field.setSelectionRange(caret[0], caret[1]);
      } else if (field && panel.dataset.panel !== lastPanel) {
        const dot = field.value.lastIndexOf('.');
        field.focus({ preventScroll: true });
        field.setSelectionRange(0, dot > 0 ? dot : field.value.length);
      } else if (panelList || (!field && panel.dataset.panel !== lastPanel)) {
        // An open panel's list takes the keyboard, and keeps it across the panels drawn again.
        panel.querySelector('[data-panel-list]')?.focus({ preventScroll: true });
      }
      panel.querySelector('[data-panel-list] [aria-selected="true"]')
        ?.scrollIntoView({ block: 'nearest' });
      lastPanel = panel.dataset.panel;
      return;
    }
    // A sheet or an alert holds the keys and the one focus ring: the focus behind it gives way
    // when it comes, and goes back to where it was once it is gone.
    const modal = topModal();
    const modalNow = modal !== null ? modal.dataset.node : null;
    const modalWas = modalShown;
    modalShown = modalNow;
    if (modalNow !== null && modalWas === null) returnTo = focusedNode ?? lastHeld;
    // The control that had the focus, as drawn now: its node, or where that node was built
    // anew (a stepper drawn at another size), the same control of the same anchor.
    const focusedAgain = focusedNode === null ? null
      : root.querySelector('[data-node="' + CSS.escape(focusedNode) + '"]') ??
        byAnchor(focusedAnchor);
    const inModal = (element) => modal !== null && element !== null && modal.contains(element);
    const heldAnywhere = root.querySelector('[data-focused="true"]');
    if (modal !== null && !inModal(heldAnywhere)) {
      if (!inModal(focusedAgain)) {
        if (active && root.contains(active)) active.blur();
        // The node behind that the application holds focused gives it up.
        if (heldAnywhere !== null) act(modalNow, 'focus');
        lastHeld = null;
        keySent = false;
        return;
      }
    }
    if (modal === null && modalWas !== null && returnTo !== null) {
      const back = root.querySelector('[data-node="' + CSS.escape(returnTo) + '"]');
      returnTo = null;
      const field = back && (back.matches('input,select,button,[tabindex]') ? back
        : back.querySelector('input,select,button,[tabindex]'));
      if (field) {
        lastHeld = null;
        keySent = false;
        field.focus({ preventScroll: true });
        return;
      }
    }
    // The application moved its focus (Command-K to the search field, say), or answered a key
    // with it: the page's focus follows.
    const held = heldAnywhere;
    const heldNode = held ? held.dataset.node : null;
    // A render made before the application heard where the page put the focus (Tab moving on
    // quickly) tells an older focus: the page keeps its own.
    const current = focusPending === 0 && generation > focusStaleUpTo;
    // A node holding the focus around the one the page focused (a list around its row's
    // button) holds that one's focus.
    const around = held !== null && focusedAgain !== null && held !== focusedAgain &&
      held.contains(focusedAgain);
    const follows = current && !around && held !== null && heldNode !== focusedNode &&
      (heldNode !== lastHeld || keySent);
    // The application took the focus away from the node the page had focused (Escape in the
    // search field, Return in a name field, a click beside it): the page gives it up too.
    const dropped = current && !follows && !around && focusedNode !== null &&
      focusedNode === lastHeld && heldNode !== focusedNode;
    lastHeld = heldNode;
    keySent = false;
    if (dropped) {
      if (active && root.contains(active)) active.blur();
      return;
    }
    if (follows) {
      const field = held.matches('input,select,button,[tabindex]')
        ? held : held.querySelector('input,select,button,[tabindex]');
      if (field) {
        refocus(field);
        return;
      }
      // A node with no control of the page's own (a list, say) took the focus: the field the
      // page had focused gives it up instead of taking it back, and the keys go to that node.
      if (active && root.contains(active)) active.blur();
      return;
    }
    if (focusedNode !== null) {
      const again = focusedAgain;
      const focusable = 'input,select,button,[tabindex]';
      const field = again && (again.matches(focusable) ? again : again.querySelector(focusable));
      if (field) {
        // The application is told only where it holds the focus elsewhere, or nowhere, and
        // not again while it has not answered the page's last move.
        if (heldNode === focusedNode || around || !current) {
          refocus(field, { preventScroll: true });
        } else {
          field.focus({ preventScroll: true });
        }
        if (caret && isTextInput(field)) field.setSelectionRange(caret[0], caret[1]);
      }
    }
  }
  // A field the application asks to select (Command-K makes the search field the focus with its
  // text selected) selects its whole text once per request, when the render that asks finds it
  // focused; not when the person already typed into it after the find key, which that would
  // take away. The render listener runs it before the keys held for that render are let go, so
  // that they replace the selected text.
  const selectRequests = new Map();
  let typedAfterFind = false;
  document.addEventListener('keydown', (event) => {
    if ((event.metaKey || event.ctrlKey) && event.code === 'KeyK') typedAfterFind = false;
  }, true);
  root.addEventListener('input', () => { typedAfterFind = true; });
  function selectAsked() {
    for (const field of root.querySelectorAll('input[data-select-request]')) {
      const node = field.dataset.node;
      const asked = field.dataset.selectRequest;
      const seen = selectRequests.get(node);
      if (seen === undefined || (seen !== asked && document.activeElement === field)) {
        selectRequests.set(node, asked);
        if (seen !== undefined && !typedAfterFind) field.select();
      }
    }
  }
  events.addEventListener('scroll', (message) => {
    const data = JSON.parse(message.data);
    const target = root.querySelector('[data-node$="/#' + CSS.escape(data.id) + '"]');
    const area = target && target.closest('[data-scroll]');
    if (!area) return;
    const a = area.getBoundingClientRect();
    const t = target.getBoundingClientRect();
    area.scrollTop += t.top - a.top - (a.height - t.height) * data.y;
    area.scrollLeft += t.left - a.left - (a.width - t.width) * data.x;
  });
  events.addEventListener('announce', (message) => {
    spoken.textContent = JSON.parse(message.data).text;
  });

  // A node with a drag gesture takes the pointer from its press to its release: the page
  // captures the pointer, so that a release outside the node still arrives, and sends at most
  // one move an animation frame.
  const modifiersOf = (event) => {
    const modifiers = [];
    // Each as pressed: Command is the Meta key alone, so that a shortcut with Control (one a
    // person records, say) reaches the application as Control.
    if (event.shiftKey) modifiers.push('shift');
    if (event.ctrlKey) modifiers.push('control');
    if (event.altKey) modifiers.push('option');
    if (event.metaKey) modifiers.push('command');
    return modifiers;
  };
  // How far each scroll area the browser scrolled is scrolled, by its node: the application
  // lays their content out from their start.
  const scrolled = () => [...root.querySelectorAll('[data-scroll]')]
    .filter((area) => (area.scrollTop !== 0 || area.scrollLeft !== 0) && area.dataset.node)
    .slice(0, 64)
    .map((area) => ({ node: area.dataset.node, x: area.scrollLeft, y: area.scrollTop }));
  const pointerAt = (phase, event) => {
    const box = root.getBoundingClientRect();
    return { phase, x: event.clientX - box.left, y: event.clientY - box.top,
             modifiers: modifiersOf(event), scrolls: scrolled() };
  };
  let gestureNode = null;
  let waitingMove = null;
  const sendMove = () => {
    if (waitingMove !== null && gestureNode !== null) act(gestureNode, 'pointer', waitingMove);
    waitingMove = null;
  };
  // A button or field inside a node with a gesture (the options button of a draggable row) is
  // pressed itself, not the gesture around it.
  const controlIn = (gesture, target) => {
    const control = target.closest ? target.closest('button, input, select, textarea, a') : null;
    return control !== null && control !== gesture && gesture.contains(control);
  };
  root.addEventListener('pointerdown', (event) => {
    const found = event.target.closest ? event.target.closest('[data-gesture]') : null;
    if (event.button !== 0 || !found || !root.contains(found) || controlIn(found, event.target)) {
      return;
    }
    gestureNode = found.dataset.node;
    root.setPointerCapture(event.pointerId);
    event.preventDefault();
    act(gestureNode, 'pointer', pointerAt('press', event));
  });
  root.addEventListener('pointermove', (event) => {
    if (gestureNode === null) return;
    const first = waitingMove === null;
    waitingMove = pointerAt('move', event);
    if (first) requestAnimationFrame(sendMove);
  });
  const release = (event) => {
    if (gestureNode === null) return;
    sendMove();
    act(gestureNode, 'pointer', pointerAt('release', event));
    gestureNode = null;
  };
  root.addEventListener('pointerup', release);
  root.addEventListener('pointercancel', release);

  // What a click does, given where it landed.
  const clicked = (event, target) => {
    // The panel's buttons and entries; a click beside them on the panel does nothing.
    if (target.closest && target.closest('[data-panel]')) {
      const button = target.closest('[data-panel-act]');
      const entry = target.closest('[data-panel-entry]');
      if (button !== null && !button.disabled) {
        panelAct({ act: button.dataset.panelAct });
      } else if (entry !== null) {
        panelAct({ act: event.detail >= 2 ? 'open' : 'select',
          entry: Number(entry.dataset.panelEntry),
          extend: event.shiftKey || event.metaKey || event.ctrlKey });
      }
      return;
    }
    // An entry of the menu open in the tree, by its path.
    const entry = target.closest ? target.closest('[data-menu-path]') : null;
    if (entry && root.contains(entry)) {
      const overlay = entry.closest('[data-menu-node]');
      if (entry.getAttribute('aria-disabled') !== 'true') {
        act(overlay.dataset.menuNode, 'menu', JSON.parse(entry.dataset.menuPath));
      }
      return;
    }
    // A gesture's node had its press and release already, unless a control inside it took them.
    const gesture = target.closest ? target.closest('[data-gesture]') : null;
    if (gesture && !controlIn(gesture, target)) return;
    if (target instanceof HTMLInputElement || target instanceof HTMLSelectElement ||
        target instanceof HTMLOptionElement) {
      return; // their changes are sent as values
    }
    const node = nodeOf(target);
    const at = pointerAt('press', event);
    act(node, 'click', { count: Math.max(1, event.detail || 1), x: at.x, y: at.y,
      scrolls: at.scrolls });
  };
  // A render between a press and its release replaces the element pressed, and the browser
  // then sends no click at all: a release on the same node, drawn anew, is that click still.
  let pressed = null;
  let clickCame = false;
  root.addEventListener('click', (event) => {
    clickCame = true;
    clicked(event, event.target);
  });
  root.addEventListener('mouseup', (event) => {
    const press = pressed;
    pressed = null;
    if (event.button !== 0 || press === null || press.element.isConnected ||
        press.node === null || nodeOf(event.target) !== press.node) {
      return;
    }
    clickCame = false;
    // Where the browser does send a click for it, that one counts.
    setTimeout(() => {
      if (!clickCame) clicked(event, event.target);
    }, 0);
  });
  // A press on what keeps no focus of its own (a button, a check box, the page's empty space)
  // leaves the keyboard focus where it was, as a click in a window does; a field, a pop-up, a
  // slider and a node that takes the focus (a list, the map) take it.
  root.addEventListener('mousedown', (event) => {
    const target = event.target;
    if (event.button === 0) pressed = { element: target, node: nodeOf(target) };
    if (event.button !== 0 || !target.closest || target.closest('[data-panel]') ||
        target.closest('input:not([type="checkbox"]):not([type="radio"]), select, textarea') ||
        target.closest('[tabindex]')) {
      return;
    }
    event.preventDefault();
    if (!target.closest(focusable + ', [data-gesture], [role="option"], [role="button"]')) {
      const area = target.closest('[data-scroll]');
      walkStart = area && root.contains(area) && area.dataset.node ? area.dataset.node : '';
    }
  });
  // A secondary click (or Control-click) opens the context menu there, drawn over the page
  // until an entry is chosen, Escape closes it or a press lands beside it.
  root.addEventListener('contextmenu', (event) => {
    event.preventDefault();
    const at = pointerAt('press', event);
    act(nodeOf(event.target), 'secondaryClick', { x: at.x, y: at.y, scrolls: at.scrolls });
  });
  root.addEventListener('change', (event) => {
    const target = event.target;
    if (target instanceof HTMLInputElement && target.type === 'checkbox') {
      act(nodeOf(target), 'set', target.checked);
    } else if (target instanceof HTMLInputElement && target.type === 'range') {
      act(nodeOf(target), 'set', Number(target.value));
    } else if (target instanceof HTMLSelectElement) {
      const chosen = target.selectedOptions[0];
      if (chosen && chosen.dataset.path) {
        // A pull-down's entry, by its path; the control shows its title again.
        act(nodeOf(target), 'menu', JSON.parse(chosen.dataset.path));
        target.value = '';
      } else {
        act(nodeOf(target), 'set', target.value);
      }
    }
  });
  root.addEventListener('input', (event) => {
    if (event.target.matches('[data-panel-name]')) {
      panelAct({ act: 'name', name: event.target.value });
      return;
    }
    if (isTextInput(event.target)) act(nodeOf(event.target), 'type', event.target.value);
  });
  // Every control the page focuses tells the application, which gives the focus to the node
  // that keeps it, or takes it from the node that had it, so that one control holds it and
  // hears the keys.
  root.addEventListener('focusin', (event) => {
    walkStart = null;
    if (refocusing || (event.target.closest && event.target.closest('[data-panel]'))) return;
    act(nodeOf(event.target), 'focus');
  });
  // An input method's composition in a field: its Escape is the composition's own.
  root.addEventListener('compositionstart', (event) => {
    if (isTextInput(event.target)) act(nodeOf(event.target), 'composition', true);
  });
  root.addEventListener('compositionend', (event) => {
    if (isTextInput(event.target)) act(nodeOf(event.target), 'composition', false);
  });
  let hovered = null;
  root.addEventListener('mouseover', (event) => {
    const node = nodeOf(event.target);
    if (node !== hovered) {
      hovered = node;
      act(node, 'hover', true);
    }
  });
  root.addEventListener('mouseleave', () => {
    if (hovered !== null) act(hovered, 'hover', false);
    hovered = null;
  });
  document.addEventListener('keydown', (event) => {
    if (keysWait() || heldKeys.length > 0) {
      // Its own modifier's press is no key of its own.
      if (['Shift', 'Control', 'Alt', 'Meta'].includes(event.key) || event.isComposing) return;
      event.preventDefault();
      const { code, key, shiftKey, ctrlKey, altKey, metaKey } = event;
      heldKeys.push({ code, key, shiftKey, ctrlKey, altKey, metaKey });
      return;
    }
    keyDown(event);
  });
  // A key pressed, or one that waited (`held`): what the browser would do with it in a field,
  // the page does itself then.
  function keyDown(event) {
    // Under a panel the page takes no keys: Return is the panel's button, Escape its Cancel,
    // and its name field edits its own text.
    if (panelShown() !== null) {
      if (['Enter', 'NumpadEnter', 'Escape'].includes(event.code)) {
        event.preventDefault();
        panelAct({ act: event.code === 'Escape' ? 'cancel' : 'confirm' });
        return;
      }
      const listKey = panelListKey(event);
      if (listKey !== null) {
        event.preventDefault();
        panelAct(listKey);
      } else if (panelTabWithin(panelShown(), event)) {
        event.preventDefault();
      } else if (event.held) {
        editField(event);
      }
      return;
    }
    // An open pop-up list takes every key until it closes.
    if (popup !== null) {
      event.preventDefault();
      popupKey(event.code === 'NumpadEnter' ? 'Enter' : event.code);
      return;
    }
    // Keypad Enter is Return.
    const name = event.code === 'NumpadEnter' ? 'Enter' : event.code;
    const code = keyCodes[name];
    if (code === undefined) {
      if (event.held) editField(event);
      return;
    }
    const target = event.target;
    const inField = isTextInput(target);
    const chord = event.metaKey || event.ctrlKey;
    // Control-A (Command-A too) selects the field's whole text, as the browser's own would.
    if (inField && chord && !event.altKey && !event.shiftKey && name === 'KeyA') {
      event.preventDefault();
      target.select();
      return;
    }
    // A field edits its own text (and sends it whole); the keys it does not take go on. A field
    // has one line, so Up and Down go on too, as a search field's Down goes to its results.
    if (inField && !chord &&
        !['Enter', 'Escape', 'Tab', 'ArrowUp', 'ArrowDown'].includes(name)) {
      if (event.held) editField(event);
      return;
    }
    // A slider, a pop-up or a stepper takes its own keys, and the page does not scroll under it.
    if (!chord && !event.altKey && controlKey(target, name)) {
      event.preventDefault();
      return;
    }
    // The value a run of a slider's keys reached goes out before anything else the keys do.
    flushSlide();
    const node = nodeOf(target) ?? nodeOf(root.firstElementChild);
    event.preventDefault();
    keySent = true;
    const otherwise = name === 'Tab' && !chord && !event.altKey
      ? () => walkFocus(event.shiftKey ? -1 : 1) : scrollByKey(event);
    act(node, 'key', { code, modifiers: modifiersOf(event) }, otherwise);
  }
  // A key that waited, in the text field that has the focus now, as the browser edits it: a
  // character typed, a character taken out, the caret moved.
  function editField(event) {
    const field = event.target;
    if (!isTextInput(field) || event.ctrlKey || event.metaKey) return;
    if ([...event.key].length === 1 && !event.altKey) {
      document.execCommand('insertText', false, event.key);
    } else if (event.key === 'Backspace' || event.key === 'Delete') {
      document.execCommand(event.key === 'Delete' ? 'forwardDelete' : 'delete');
    } else if (['ArrowLeft', 'ArrowRight', 'Home', 'End'].includes(event.key)) {
      const length = field.value.length;
      const start = field.selectionStart ?? 0;
      const end = field.selectionEnd ?? 0;
      const caret = field.selectionDirection === 'backward' ? start : end;
      const to = { ArrowLeft: Math.max(0, caret - 1), ArrowRight: Math.min(length, caret + 1),
        Home: 0, End: length }[event.key];
      const anchor = field.selectionDirection === 'backward' ? end : start;
      if (!event.shiftKey) {
        const collapsed = start !== end && event.key === 'ArrowLeft' ? start
          : start !== end && event.key === 'ArrowRight' ? end : to;
        field.setSelectionRange(collapsed, collapsed);
      } else {
        field.setSelectionRange(Math.min(anchor, to), Math.max(anchor, to),
          to < anchor ? 'backward' : 'forward');
      }
    }
  }

  // The keys of a focused slider, pop-up or stepper, as the platform's controls take them;
  // whether it took this one.
  function controlKey(target, name) {
    if (!(target instanceof Element) || !root.contains(target)) return false;
    if (target instanceof HTMLInputElement && target.type === 'range') {
      return !target.disabled && slide(target, name);
    }
    if (target instanceof HTMLSelectElement) {
      if (target.disabled || !['Space', 'Enter', 'ArrowDown', 'ArrowUp'].includes(name)) {
        return false;
      }
      openPopup(target);
      return true;
    }
    // A stepper steps with Up and Down from any of its parts.
    const stepper = target.closest('[data-adjustable]');
    if (stepper && root.contains(stepper) && (name === 'ArrowUp' || name === 'ArrowDown')) {
      act(stepper.dataset.node, 'action', name === 'ArrowUp' ? 'increment' : 'decrement');
      return true;
    }
    return false;
  }

  // A run of a slider's keys: each step is drawn at once, and the value they reach goes out as
  // one change once the keys stop (half a second without one), or when another key or the
  // focus moves on, as a drag's goes out at its release.
  let sliding = null;
  function slide(input, name) {
    const min = Number(input.min || 0);
    const max = Number(input.max || 1);
    if (!(max > min)) return false;
    const unit = Number(input.dataset.keyStep) || Number(input.step) || (max - min) / 20;
    // Page Up and Page Down: ten steps, or a tenth of the range when that is less.
    const page = Math.max(unit, Math.min(unit * 10, Math.round((max - min) / 10 / unit) * unit));
    const node = nodeOf(input);
    if (sliding !== null && sliding.node !== node) flushSlide();
    const now = sliding !== null ? sliding.value : Number(input.value);
    const to = {
      ArrowLeft: now - unit, ArrowDown: now - unit, ArrowRight: now + unit, ArrowUp: now + unit,
      PageDown: now - page, PageUp: now + page, Home: min, End: max,
    }[name];
    if (to === undefined || !Number.isFinite(now)) return false;
    const onStep = name === 'Home' || name === 'End' ? to : Math.round(to / unit) * unit;
    const value = Number(Math.min(max, Math.max(min, onStep)).toFixed(10));
    if (sliding === null) sliding = { node, from: now, value, timer: 0 };
    sliding.value = value;
    input.value = String(value);
    clearTimeout(sliding.timer);
    sliding.timer = setTimeout(flushSlide, 500);
    return true;
  }
  function flushSlide() {
    if (sliding === null) return;
    const { node, from, value, timer } = sliding;
    clearTimeout(timer);
    sliding = null;
    if (value !== from) act(node, 'set', value);
  }
  // A render that replaces the slider moves no focus: its keys run on in the new one.
  let replacing = false;
  root.addEventListener('focusout', (event) => {
    if (!replacing && sliding !== null && nodeOf(event.target) === sliding.node) flushSlide();
  });

  // The list a focused pop-up or pull-down opens from the keyboard, drawn over the page: the
  // arrows choose, Return or Space picks, Escape closes it without a change, as a click beside
  // it does.
  let popup = null;
  function openPopup(select) {
    const list = document.createElement('div');
    list.className = 'ml-popup-list';
    list.setAttribute('role', 'listbox');
    list.setAttribute('aria-label', select.getAttribute('aria-label') ?? '');
    const entries = [];
    let start = -1;
    for (const element of select.querySelectorAll('option, optgroup, hr')) {
      const row = document.createElement('div');
      if (element instanceof HTMLOptionElement) {
        if (element.hidden) continue;
        const group = element.parentElement instanceof HTMLOptGroupElement ? element.parentElement
          : null;
        const off = element.disabled || (group !== null && group.disabled);
        row.setAttribute('role', 'option');
        row.textContent = element.textContent;
        if (off) row.setAttribute('aria-disabled', 'true');
        const index = entries.length;
        if (!off && element.selected && start < 0) start = index;
        entries.push({ option: element, row, off });
        row.addEventListener('mousedown', (event) => {
          event.preventDefault();
          if (!off) pickPopup(index);
        });
      } else {
        row.className = element instanceof HTMLOptGroupElement ? 'ml-popup-header'
          : 'ml-popup-divider';
        row.textContent = element instanceof HTMLOptGroupElement ? element.label : '';
      }
      list.append(row);
    }
    if (start < 0) start = entries.findIndex((entry) => !entry.off);
    const box = select.getBoundingClientRect();
    list.style.left = (box.left + window.scrollX) + 'px';
    list.style.minWidth = box.width + 'px';
    document.body.append(list);
    // Under the control, or over it where the window has more room above; within the window.
    const below = window.innerHeight - box.bottom - 4;
    const above = box.top - 4;
    const over = list.offsetHeight > below && above > below;
    list.style.maxHeight = Math.max(60, over ? above : below) + 'px';
    list.style.top = (window.scrollY + (over ? box.top - 2 - list.offsetHeight : box.bottom + 2)) +
      'px';
    list.style.left = (window.scrollX + Math.max(0, Math.min(box.left,
      window.innerWidth - list.offsetWidth - 4))) + 'px';
    select.setAttribute('aria-expanded', 'true');
    popup = { node: nodeOf(select), list, entries, at: -1 };
    choosePopup(start);
  }
  function choosePopup(index) {
    if (popup === null || index < 0 || index >= popup.entries.length) return;
    if (popup.at >= 0) popup.entries[popup.at].row.removeAttribute('aria-selected');
    popup.at = index;
    const row = popup.entries[index].row;
    row.setAttribute('aria-selected', 'true');
    // Scrolled within the list only: a scroll of the page closes it.
    const list = popup.list;
    if (row.offsetTop < list.scrollTop) list.scrollTop = row.offsetTop;
    else if (row.offsetTop + row.offsetHeight > list.scrollTop + list.clientHeight) {
      list.scrollTop = row.offsetTop + row.offsetHeight - list.clientHeight;
    }
  }
  function closePopup() {
    if (popup === null) return;
    popup.list.remove();
    const select = root.querySelector('[data-node="' + CSS.escape(popup.node) + '"]');
    if (select) select.removeAttribute('aria-expanded');
    popup = null;
  }
  function pickPopup(index) {
    const { node, entries } = popup;
    const { option } = entries[index];
    closePopup();
    if (option.dataset.path) {
      act(node, 'menu', JSON.parse(option.dataset.path));
    } else if (!option.selected) {
      act(node, 'set', option.value);
    }
  }
  function popupKey(name) {
    const { entries, at } = popup;
    const enabled = (from, step) => {
      for (let i = from; i >= 0 && i < entries.length; i += step) {
        if (!entries[i].off) return i;
      }
      return -1;
    };
    if (name === 'ArrowDown') choosePopup(enabled(at + 1, 1));
    else if (name === 'ArrowUp') choosePopup(enabled(at - 1, -1));
    else if (name === 'Home' || name === 'PageUp') choosePopup(enabled(0, 1));
    else if (name === 'End' || name === 'PageDown') choosePopup(enabled(entries.length - 1, -1));
    else if ((name === 'Enter' || name === 'Space') && at >= 0) pickPopup(at);
    else if (name === 'Escape' || name === 'Tab') closePopup();
  }
  document.addEventListener('mousedown', (event) => {
    if (popup !== null && !popup.list.contains(event.target)) closePopup();
  }, true);
  // A scroll area scrolled under the list takes its control away from under it.
  document.addEventListener('scroll', (event) => {
    if (popup !== null && event.target instanceof Element && root.contains(event.target)) {
      closePopup();
    }
  }, true);

  // Tab and Shift-Tab, when no control takes them, walk every control of the page in reading
  // order, as in a window: within the sheet or alert presented, else the whole page, round at
  // the ends.
  const focusable = 'input, select, button, textarea, a[href], [tabindex]';
  // A stepper's buttons are reached though the stepper speaks for them, and a button drawn
  // only while it has the focus or the pointer (a row's remove button) is reached unseen.
  const shown = (element) => {
    if (element.getClientRects().length === 0) return false;
    const stepper = element.closest('[data-adjustable]');
    for (let e = element; e && e !== root; e = e.parentElement) {
      const style = getComputedStyle(e);
      const spoken = e.getAttribute('aria-hidden') !== 'true' ||
        (stepper !== null && stepper.contains(e) && e !== stepper);
      const seen = Number(style.opacity) >= 0.01 ||
        (e === element && e.hasAttribute('data-takes-focus'));
      if (style.visibility === 'hidden' || style.display === 'none' || !spoken || !seen) {
        return false;
      }
    }
    return true;
  };
  const topModal = () => {
    const modals = root.querySelectorAll('[data-kind="sheet"], [data-kind="alert"]');
    return modals.length > 0 ? modals[modals.length - 1] : null;
  };
  // After a press on the page's empty space, the next Tab starts from the first control of the
  // area pressed (Shift-Tab from its last): the node of that area, '' for the whole page.
  let walkStart = null;
  function walkFocus(step) {
    const scope = topModal() ?? root;
    const all = [...scope.querySelectorAll(focusable)]
      .filter((e) => !e.disabled && e.tabIndex >= 0 && e.getAttribute('aria-disabled') !== 'true' &&
        shown(e));
    if (all.length === 0) return;
    const from = all.indexOf(document.activeElement);
    let next = from < 0 ? (step > 0 ? 0 : all.length - 1)
      : (from + step + all.length) % all.length;
    if (walkStart !== null) {
      const area = walkStart === '' ? root
        : root.querySelector('[data-node="' + CSS.escape(walkStart) + '"]');
      const inside = area ? all.filter((e) => area.contains(e)) : [];
      if (inside.length > 0) next = all.indexOf(step > 0 ? inside[0] : inside[inside.length - 1]);
      walkStart = null;
    }
    keySent = false;
    all[next].focus();
  }

  let pointer = null;
  document.addEventListener('mousemove', (event) => {
    pointer = { x: event.clientX, y: event.clientY };
  }, { passive: true });
  // A key that no control takes scrolls, as in a window: the scroll area the focus is in, else
  // the one under the pointer, else the largest one that can scroll. Nothing for other keys.
  const scrollable = (element) => {
    for (let e = element; e && e !== root && root.contains(e); e = e.parentElement) {
      if (e.dataset.scroll === 'vertical' && e.scrollHeight > e.clientHeight) return e;
    }
    return null;
  };
  function scrollByKey(event) {
    const line = 40;
    const by = {
      ArrowDown: () => line, ArrowUp: () => -line,
      PageDown: (area) => Math.max(line, area.clientHeight - line),
      PageUp: (area) => -Math.max(line, area.clientHeight - line),
      Space: (area) => (event.shiftKey ? -1 : 1) * Math.max(line, area.clientHeight - line),
      Home: (area) => -area.scrollHeight, End: (area) => area.scrollHeight,
    }[event.code];
    if (!by || event.metaKey || event.ctrlKey || event.altKey) return undefined;
    const largest = () => [...root.querySelectorAll('[data-scroll="vertical"]')]
      .filter((area) => area.scrollHeight > area.clientHeight)
      .sort((a, b) => b.clientHeight * b.clientWidth - a.clientHeight * a.clientWidth)[0] ?? null;
    const pointed = pointer === null ? null : document.elementFromPoint(pointer.x, pointer.y);
    const area = scrollable(document.activeElement) ?? scrollable(pointed) ?? largest();
    if (area === null) return undefined;
    // Found again when the answer comes: a render meanwhile replaced the area.
    const node = area.dataset.node;
    return () => {
      const now = root.querySelector('[data-node="' + CSS.escape(node) + '"]');
      if (now) now.scrollBy({ top: by(now), behavior: 'instant' });
    };
  }
})();
