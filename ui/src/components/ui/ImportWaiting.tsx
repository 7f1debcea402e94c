/** The busy line of the theme import dialog. */
export function ImportWaiting(props: { text: string }) {
  return (
    <div class="flex items-center gap-3 text-sm text-base-content/70" role="status">
      <span class="loading loading-spinner loading-sm" />
      {props.text}
    </div>
  );
}
