import { render } from "solid-js/web";
import { create_webkit_bridge, type Bridge } from "./bridge/client";
import { App } from "./libs/ui";

async function bridge(): Promise<Bridge> {
  if (import.meta.env.MODE === "mock") {
    const { create_mock_bridge } = await import("./bridge/mock");
    const { run_demo } = await import("./bridge/mock_demo");
    const mock = create_mock_bridge();
    run_demo(mock, window.location.search);
    return mock;
  }
  return create_webkit_bridge();
}

const root = document.getElementById("root");
if (root) {
  void bridge().then((b) => render(() => <App bridge={b} />, root));
}
