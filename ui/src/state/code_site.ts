// The code-hosting site the release, repository and contributors links point at.
import { createResource } from "solid-js";
import { use_interface } from "./interface";

export const REPOSITORY_PATH = "/quillbright/clackwave";

/** The site's scheme and host, once the back end has said it. */
export function use_code_site(): () => string | undefined {
  const state = use_interface();
  // A refused read leaves the links without an address rather than breaking the page.
  const [site] = createResource(() =>
    state.bridge.call("app.codeSite", {}).then(
      (r) => r.base,
      () => undefined,
    ),
  );
  return () => site.latest;
}

/** The release page of one version. */
export function release_page(base: string | undefined, version: string): string | undefined {
  return base === undefined ? undefined : `${base}${REPOSITORY_PATH}/releases/tag/v${version}`;
}
