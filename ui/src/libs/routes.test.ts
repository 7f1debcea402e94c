import { describe, expect, it } from "vitest";
import { format_parse_error, parse_route, Route, route_path, ROUTES } from "./routes";

describe("parse_route", () => {
  it.each([
    ["/", Route.Home],
    ["/?x=1#frag", Route.Home],
    ["/#a?b", Route.Home],
    ["/customize/", Route.Customize],
    ["/soundpacks", Route.Soundpacks],
    ["/%6Dood", Route.Mood],
    ["/settings?tab=2", Route.Settings],
  ])("%s parses to route %i", (path, route) => {
    expect(parse_route(path)).toEqual({ ok: true, route });
  });

  it.each(["", "settings", "?/", "#/"])("%j is refused before any route is tried", (path) => {
    expect(parse_route(path)).toEqual({ ok: false, error: { attempts: [] } });
  });

  it("compares segments with case: /Mood matches nothing", () => {
    const parsed = parse_route("/Mood");
    expect(parsed.ok).toBe(false);
    if (parsed.ok) return;
    expect(parsed.error.attempts).toEqual([
      { route: Route.Home, error: { kind: "ExtraSegments", segments: "Mood" } },
      { route: Route.Customize, error: { kind: "StaticSegmentMismatch", found: "Mood" } },
      { route: Route.Soundpacks, error: { kind: "StaticSegmentMismatch", found: "Mood" } },
      { route: Route.Mood, error: { kind: "StaticSegmentMismatch", found: "Mood" } },
      { route: Route.Settings, error: { kind: "StaticSegmentMismatch", found: "Mood" } },
    ]);
  });

  it("reports extra segments for the route that matched their start", () => {
    const parsed = parse_route("/settings/a/b");
    if (parsed.ok) throw new Error("parsed");
    expect(parsed.error.attempts[0].error).toEqual({ kind: "ExtraSegments", segments: "settings/a/b" });
    expect(parsed.error.attempts[4].error).toEqual({ kind: "ExtraSegments", segments: "a/b" });
  });

  it("keeps a piece that is not valid percent-encoded UTF-8 as written", () => {
    const parsed = parse_route("/%FF");
    if (parsed.ok) throw new Error("parsed");
    expect(parsed.error.attempts[1].error).toEqual({ kind: "StaticSegmentMismatch", found: "%FF" });
  });

  it("gives every route back from its printed path", () => {
    for (const [index] of ROUTES.entries()) {
      expect(parse_route(route_path(index as Route))).toEqual({ ok: true, route: index });
    }
  });

  it("prints a parse error with numbered attempts", () => {
    const parsed = parse_route("/x");
    if (parsed.ok) throw new Error("parsed");
    expect(format_parse_error(parsed.error)).toBe(
      "Route did not match:\nAttempted Matches:\n" +
        "1) Route 'Home' ('/') did not match:\nFound additional trailing segments: x\n" +
        "2) Route 'Customize' ('/customize') did not match:\nStatic segment 'customize' did not match instead found 'x'\n" +
        "3) Route 'Soundpacks' ('/soundpacks') did not match:\nStatic segment 'soundpacks' did not match instead found 'x'\n" +
        "4) Route 'Mood' ('/mood') did not match:\nStatic segment 'mood' did not match instead found 'x'\n" +
        "5) Route 'Settings' ('/settings') did not match:\nStatic segment 'settings' did not match instead found 'x'\n",
    );
  });
});
