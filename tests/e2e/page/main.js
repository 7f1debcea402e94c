// A stand-in for the interface: mirrors pushes into the page so a test can
// read them, and calls the bridge like the real client does.
let next = 1;
window.pushes = [];
window.call = (method, params = {}) =>
  window.webkit.messageHandlers.bridge.postMessage({ id: next++, method, params });
window.__clackwave_push = (event, data) => {
  window.pushes.push({ event, data });
  if (event === "keyState") {
    const key = document.getElementById("key");
    key.textContent = data.last_key;
    key.dataset.pressed = String(data.pressed);
  }
};
window.call("ui.snapshot").then((reply) => {
  window.snapshot = reply;
  document.getElementById("status").textContent = reply.ok ? "ready" : "failed";
  return window.call("ui.mounted");
});
