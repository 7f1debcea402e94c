import { safe_declarations } from "../../../utils/css";

/** A 2-by-2 swatch of a theme's primary, secondary, warning and success
 * colours; custom declarations are checked before they become style text. */
export function ColorDots(props: { data_theme: string; css: string; faded: boolean }) {
  return (
    <div
      class={
        props.faded
          ? "bg-base-100 grid shrink-0 grid-cols-2 gap-0.5 rounded-md p-1 shadow-sm opacity-30"
          : "bg-base-100 grid shrink-0 grid-cols-2 gap-0.5 rounded-md p-1 shadow-sm"
      }
      data-theme={props.data_theme}
      style={safe_declarations(props.css)}
      aria-hidden="true"
    >
      <div class="bg-primary size-2 rounded-full" />
      <div class="bg-secondary size-2 rounded-full" />
      <div class="bg-warning size-2 rounded-full" />
      <div class="bg-success size-2 rounded-full" />
    </div>
  );
}
