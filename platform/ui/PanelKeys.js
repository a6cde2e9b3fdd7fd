// The keys of an open or save panel drawn over a page, which the settings pages and the live
// desktop both draw: served after each page's own script, in the same file, so its functions
// are the page's own (hoisted, in its strict mode).

// Tab goes round the panel's own stops, as a modal panel's keys stay in it; true when it did.
function panelTabWithin(panel, event) {
  if (event.code !== 'Tab' || event.metaKey || event.ctrlKey || event.altKey) return false;
  const stops = [...panel.querySelectorAll('button:not([disabled]), input, [tabindex="0"]')];
  if (stops.length === 0) return false;
  const at = stops.indexOf(document.activeElement);
  const next = at < 0 ? 0 : (at + (event.shiftKey ? stops.length - 1 : 1)) % stops.length;
  stops[next].focus({ preventScroll: true });
  return true;
}

// A key in the open panel's list is the panel's (Up, Down, a name's letters, in seconds): the
// panel act it makes, or null for Tab and the other keys, which go on as the page's.
function panelListKey(event) {
  return event.target instanceof Element && event.target.matches('[data-panel-list]') &&
    !event.metaKey && !event.ctrlKey &&
    (event.key.length === 1 || event.code === 'ArrowUp' || event.code === 'ArrowDown')
    ? { act: 'key', code: event.code, name: event.key.length === 1 ? event.key : '',
      at: event.timeStamp / 1000 } : null;
}
