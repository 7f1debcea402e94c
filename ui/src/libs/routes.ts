// The route table and the rules that turn a path into a route.

export const ROUTES = [
  { name: "Home", path: "/", segment: "" },
  { name: "Customize", path: "/customize", segment: "customize" },
  { name: "Soundpacks", path: "/soundpacks", segment: "soundpacks" },
  { name: "Mood", path: "/mood", segment: "mood" },
  { name: "Settings", path: "/settings", segment: "settings" },
] as const;

/** A route's index in ROUTES: also the order in which paths are tried. */
export const Route = { Home: 0, Customize: 1, Soundpacks: 2, Mood: 3, Settings: 4 } as const;
export type Route = (typeof Route)[keyof typeof Route];
export type RouteName = (typeof ROUTES)[number]["name"];

export type RouteSegmentError =
  { kind: "StaticSegmentMismatch"; found: string } | { kind: "ExtraSegments"; segments: string };

export interface RouteMatchError {
  route: Route;
  error: RouteSegmentError;
}

/** The failures in trial order; empty when the path was refused before any route was tried. */
export interface RouteParseError {
  attempts: RouteMatchError[];
}

export type ParsedRoute = { ok: true; route: Route } | { ok: false; error: RouteParseError };

export function route_path(route: Route): string {
  return ROUTES[route].path;
}

function decode_piece(piece: string): string {
  try {
    return decodeURIComponent(piece);
  } catch {
    // Not valid percent-encoded UTF-8: used as written.
    return piece;
  }
}

export function parse_route(text: string): ParsedRoute {
  // Fragment and query are cut off; no route uses them.
  let path = text;
  const hash = path.indexOf("#");
  if (hash >= 0) path = path.slice(0, hash);
  const query = path.indexOf("?");
  if (query >= 0) path = path.slice(0, query);
  if (!path.startsWith("/")) return { ok: false, error: { attempts: [] } };
  if (path.endsWith("/")) path = path.slice(0, -1);
  if (path === "") return { ok: true, route: Route.Home };

  const pieces = path.split("/").map(decode_piece);
  const attempts: RouteMatchError[] = [
    { route: Route.Home, error: { kind: "ExtraSegments", segments: pieces.slice(1).join("/") } },
  ];
  for (const route of [Route.Customize, Route.Soundpacks, Route.Mood, Route.Settings]) {
    const found = pieces[1];
    if (found !== ROUTES[route].segment) {
      attempts.push({ route, error: { kind: "StaticSegmentMismatch", found } });
    } else if (pieces.length > 2) {
      attempts.push({ route, error: { kind: "ExtraSegments", segments: pieces.slice(2).join("/") } });
    } else {
      return { ok: true, route };
    }
  }
  return { ok: false, error: { attempts } };
}

export function format_segment_error(route: Route, error: RouteSegmentError): string {
  if (error.kind === "ExtraSegments") return `Found additional trailing segments: ${error.segments}`;
  return `Static segment '${ROUTES[route].segment}' did not match instead found '${error.found}'`;
}

export function format_match_error(attempt: RouteMatchError): string {
  const { name, path } = ROUTES[attempt.route];
  return `Route '${name}' ('${path}') did not match:\n${format_segment_error(attempt.route, attempt.error)}`;
}

export function format_parse_error(error: RouteParseError): string {
  const lines = error.attempts.map((attempt, i) => `${i + 1}) ${format_match_error(attempt)}\n`);
  return `Route did not match:\nAttempted Matches:\n${lines.join("")}`;
}
