/** The window controller's place in the tree. Fitting the window, its
 * show/hide requests and the tray are carried out by the program itself;
 * the page only keeps the invisible element. */
export function WindowController() {
  return <span style="display: none;" />;
}
