// A small router over the route table: an in-memory history of paths, the
// current route, and navigation by pushing a path.
import { createMemo, createSignal, type Accessor, type JSX } from "solid-js";
import { create_required_context } from "../state/context";
import { format_parse_error, parse_route, Route } from "./routes";

export interface Router {
  /** The current path as pushed. */
  path: Accessor<string>;
  /** The current route; a path no route matches shows Home. */
  route: Accessor<Route>;
  /** Pushes a new history entry, also when it equals the current one. */
  navigate(path: string): void;
  history(): readonly string[];
}

export function create_router(initial_path: string, report: (text: string) => void): Router {
  const [entries, set_entries] = createSignal<string[]>([initial_path]);
  const path = () => entries()[entries().length - 1];
  const route = createMemo(() => {
    const parsed = parse_route(path());
    if (parsed.ok) return parsed.route;
    report(format_parse_error(parsed.error));
    return Route.Home;
  });
  return {
    path,
    route,
    navigate: (next) => set_entries((list) => [...list, next]),
    history: () => entries(),
  };
}

/** The path the page was opened at, or "/" for the bundle's own file. */
export function initial_path(location: { pathname: string }): string {
  const path = location.pathname;
  return path.endsWith("/index.html") ? "/" : path || "/";
}

const [RouterContext, use_router] = create_required_context<Router>("The router");
export { use_router };

export function RouterProvider(props: { router: Router; children: JSX.Element }) {
  return <RouterContext.Provider value={props.router}>{props.children}</RouterContext.Provider>;
}
