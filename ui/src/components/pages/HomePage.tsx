import { Logo } from "../Logo";

/** The page of "/": the logo; the pack selectors, sliders and sound switch
 * come with the pages' own work. */
export function HomePage() {
  return (
    <div class="flex flex-col gap-10 px-3 pb-0">
      <div class="mb-2 mt-4">
        <Logo />
      </div>
    </div>
  );
}
