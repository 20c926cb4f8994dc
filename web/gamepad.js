// Gamepads (the browser's Gamepad API): each button of a pad in the standard layout does one of
// the game's actions (web/actions.js), the stick acts as the cross, and a held direction
// repeats like a held key. Pads are read once a frame, and only while one is connected.
'use strict';

(function () {
  const page = Module.page;
  if (!navigator.getGamepads || !page.actions) return;
  const kRepeatAfterMs = 400;
  const kRepeatEveryMs = 90;
  const kStickDeadZone = 0.5;
  const kDirections = new Set([12, 13, 14, 15]);
  const held = new Map();  // "pad:button" -> when it next repeats (Infinity: it does not)
  let polling = false;
  // Browsers may refuse the pads (an insecure address, a policy): then there are none.
  function connectedPads() {
    try {
      return Array.from(navigator.getGamepads() || []).filter((pad) => pad && pad.connected !== false);
    } catch {
      return [];
    }
  }

  function pressedButtons(pad) {
    const pressed = new Set();
    pad.buttons.forEach((button, index) => {
      if (button && (button.pressed || button.value > 0.5)) pressed.add(index);
    });
    const [x = 0, y = 0] = pad.axes;
    if (x < -kStickDeadZone) pressed.add(14);
    if (x > kStickDeadZone) pressed.add(15);
    if (y < -kStickDeadZone) pressed.add(12);
    if (y > kStickDeadZone) pressed.add(13);
    return pressed;
  }

  function poll(now) {
    const pads = connectedPads();
    const seen = new Set();
    for (const pad of pads) {
      for (const button of pressedButtons(pad)) {
        const id = `${pad.index}:${button}`;
        seen.add(id);
        const action = page.actions.pad[button];
        if (!action) continue;
        if (!held.has(id)) {
          held.set(id, kDirections.has(button) ? now + kRepeatAfterMs : Infinity);
          page.act(action);
        } else if (now >= held.get(id)) {
          held.set(id, now + kRepeatEveryMs);
          page.act(action);
        }
      }
    }
    for (const id of Array.from(held.keys())) if (!seen.has(id)) held.delete(id);
    if (pads.length > 0 && page.ended === null) {
      requestAnimationFrame(poll);
    } else {
      polling = false;
      held.clear();
    }
  }
  function startPolling() {
    if (polling) return;
    polling = true;
    requestAnimationFrame(poll);
  }
  window.addEventListener('gamepadconnected', startPolling);
  // A pad already connected when the page opened announces itself on its first button press;
  // one the browser already lists is read from the start.
  if (connectedPads().length > 0) startPolling();
})();
