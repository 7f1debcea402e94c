// The mock build's bridge, and the states it can open with "?demo=<name>",
// for looking at the dialogs outside the program's window
// (scripts/screenshots.sh) and for the interface benchmarks (bench/ui_*.sh).
// The mock keeps no rule of the back end: a demo gives the answers and the
// records its state needs.
import { create_mock_bridge, type MockBridge } from "../src/bridge/mock";
import { library_pack, sample_offer } from "../src/bridge/mock_records";
import { CUSTOMIZE_DEMOS } from "./demo_customize";
import { PAGE_DEMOS } from "./demo_pages";
import { PACK_DEMOS } from "./demo_packs";

const never = () => new Promise<never>(() => {});

export const DEMOS: Record<string, (bridge: MockBridge) => void> = {
  toasts: (b) =>
    b.push("notices", [
      { id: 1, message: "Saved. Your friend can double-click the file to use it.", kind: "success", action: "show_file" },
      { id: 2, message: "Default look is on.", kind: "success", action: "undo" },
      { id: 3, message: "Could not save your changes. rename: No space left on device", kind: "error", action: null },
    ]),
  "library-looking-up": (b) => {
    b.override("library.lookupPack", never);
    b.push("packLink", { pack_id: "kx-0123456789abcdef0123456789abcdef" });
  },
  "library-offer": (b) => {
    b.override("library.lookupPack", ({ pack_id }) => ({ pack: library_pack(pack_id), install_state: { state: "not_installed" } }));
    b.push("packLink", { pack_id: "kx-0123456789abcdef0123456789abcdef" });
  },
  "library-update": (b) => {
    b.override("library.lookupPack", ({ pack_id }) => ({
      pack: library_pack(pack_id, { revision: 4, zipSize: 700_000 }),
      install_state: { state: "installed", version: 3 },
    }));
    b.push("packLink", { pack_id: "kx-0123456789abcdef0123456789abcdef" });
  },
  "library-failed": (b) => {
    b.fail_next("library.lookupPack", "Could not reach the sound pack library. Check your connection and try again.");
    b.push("packLink", { pack_id: "kx-0123456789abcdef0123456789abcdef" });
  },
  "theme-offer": (b) => {
    b.override("themes.openFile", () => ({
      ...sample_offer(1),
      logo: {
        border_color: "var(--color-primary)",
        text_color: "var(--color-primary)",
        shadow_color: "var(--color-secondary)",
        background_color: "var(--color-base-100)",
        background_image: null,
        use_background_image: false,
        muted_background: "var(--color-base-300)",
        muted_background_image: null,
        use_muted_background_image: false,
        dimmed_when_muted: true,
      },
    }));
    b.push("themeFile", { token: "theme-1" });
  },
  "theme-opening": (b) => {
    b.override("themes.openFile", never);
    b.push("themeFile", { token: "theme-1" });
  },
  "theme-failed": (b) => {
    b.fail_next("themes.openFile", "This is not a Clackwave theme file.");
    b.push("themeFile", { token: "theme-1" });
  },
  "theme-done": (b) => {
    b.override("themes.downloadLibrary", ({ theme_id }) => sample_offer(1, theme_id));
    b.push("themeLink", { theme_id: "th-0123456789abcdef0123456789abcdef" });
    setTimeout(() => (document.querySelector(".modal-action .btn-neutral") as HTMLButtonElement | null)?.click(), 50);
  },
  "import-steps": (b) => {
    b.override("files.choose", { token: "zip-1", file_name: "cream-switches.zip" });
    b.override("packs.checkZip", { pack_id: "cream" });
    b.fail_next("packs.zipInstallPlan", "A sound pack with ID 'cream' already exists.\nPlease remove the existing sound pack and try again.");
    setTimeout(() => {
      (document.getElementById("soundpack_import_modal") as HTMLDialogElement | null)?.showModal();
      (document.querySelector("#soundpack_import_modal .btn-neutral") as HTMLButtonElement | null)?.click();
    }, 50);
  },
  "import-instructions": () => {
    setTimeout(() => (document.getElementById("soundpack_import_modal") as HTMLDialogElement | null)?.showModal(), 50);
  },
  manage: (b) => {
    // The pack cache, scanned three hours ago.
    b.records.packs.last_scan = Math.floor(Date.now() / 1000) - 3 * 3600;
    b.push("refresh", { counter: ++b.records.snapshot.refresh });
    setTimeout(() => (document.querySelectorAll<HTMLInputElement>("input[name=soundpack-tab]")[2])?.click(), 50);
  },
  "delete-pack": () => {
    setTimeout(() => (document.getElementById("confirm_delete_modal_keyboard/cherry-blue") as HTMLDialogElement | null)?.showModal(), 50);
  },
};

/** The mock build's bridge, in the demo state the page's address names. */
export function demo_bridge(search: string): MockBridge {
  const bridge = create_mock_bridge();
  run_demo(bridge, search);
  return bridge;
}

/** Runs the demo the page's address names, once the page is up. */
function run_demo(bridge: MockBridge, search: string): void {
  const name = new URLSearchParams(search).get("demo");
  const page_demo = name ? (PAGE_DEMOS[name] ?? CUSTOMIZE_DEMOS[name] ?? PACK_DEMOS[name]) : undefined;
  page_demo?.before?.(bridge);
  const demo = name ? (DEMOS[name] ?? page_demo?.after) : undefined;
  if (!demo) return;
  if (name?.startsWith("bench-")) print_bench_figures();
  // ui.mounted comes once the first render is on screen, like the link pushes.
  const call = bridge.call.bind(bridge);
  bridge.call = (async (method: string, params: unknown) => {
    const result = await call(method as never, params as never);
    if (method === "ui.mounted") setTimeout(() => void window_sized(search).then(() => demo(bridge)), 150);
    return result;
  }) as typeof bridge.call;
}

/** Resolves once the window is as wide as the address asks ("&width=", which
 * the benchmarks give), or at once without it. */
async function window_sized(search: string): Promise<void> {
  const width = Number(new URLSearchParams(search).get("width") ?? 0);
  for (let waited = 0; width > 0 && window.innerWidth !== width && waited < 30_000; waited += 100) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  // Then a moment for the page to settle at that size.
  if (width > 0) await new Promise((resolve) => setTimeout(resolve, 300));
}

/** The bench figures also go to the console as one line, for a browser run
 * without WebDriver (it prints console messages on its standard output). */
function print_bench_figures(): void {
  let figures: unknown = undefined;
  Object.defineProperty(window, "__bench", {
    configurable: true,
    get: () => figures,
    set: (value: unknown) => {
      figures = { ...(value as object), window_size: [window.innerWidth, window.innerHeight] };
      console.log(`__bench ${JSON.stringify(figures)}`);
    },
  });
}
