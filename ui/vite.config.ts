/// <reference types="vitest/config" />
import { copyFileSync, existsSync, mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { defineConfig, type Plugin } from "vite";
import solid from "vite-plugin-solid";
import tailwindcss from "@tailwindcss/vite";

// The five Lato faces the page's font block names. They come from Debian's
// fonts-lato (or LATO_DIR) and are copied beside the bundle, so the page
// loads its fonts from the program itself.
const LATO_FACES = ["Lato-Regular.ttf", "Lato-Bold.ttf", "Lato-Italic.ttf", "Lato-BoldItalic.ttf", "Lato-Black.ttf"];

function copyLatoFonts(): Plugin {
  let outDir = "dist";
  return {
    name: "clackwave-lato-fonts",
    apply: "build",
    configResolved(config) {
      outDir = resolve(config.root, config.build.outDir);
    },
    closeBundle() {
      const from = process.env.LATO_DIR ?? "/usr/share/fonts/truetype/lato";
      const to = join(outDir, "fonts");
      mkdirSync(to, { recursive: true });
      for (const face of LATO_FACES) {
        const source = join(from, face);
        if (!existsSync(source)) throw new Error(`Font ${source} is missing (install fonts-lato or set LATO_DIR)`);
        copyFileSync(source, join(to, face));
      }
    },
  };
}

export default defineConfig({
  base: "./",
  plugins: [tailwindcss(), solid(), copyLatoFonts()],
  build: {
    outDir: process.env.CLACKWAVE_UI_OUT_DIR ?? "dist",
    emptyOutDir: true,
    // Everything is a file of the bundle: no data: URLs, no inline scripts.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    target: "es2022",
  },
  test: {
    environment: "jsdom",
    setupFiles: ["./src/test-setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    // The suite runs beside the real-window tests, which keep every core
    // busy: a case that waits on the page's timers may take longer than
    // Vitest's 5 s there without anything being wrong.
    testTimeout: 20000,
  },
});
