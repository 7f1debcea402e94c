import { describe, expect, it } from "vitest";
import { format_time_ago } from "./time_ago";

const NOW = 2_000_000_000;

describe("format_time_ago", () => {
  it.each([
    [0, "Just now"],
    [59, "Just now"],
    [-100, "Just now"],
    [60, "1 minute ago"],
    [119, "1 minute ago"],
    [120, "2 minutes ago"],
    [3599, "59 minutes ago"],
    [3600, "1 hour ago"],
    [7199, "1 hour ago"],
    [7200, "2 hours ago"],
    [86399, "23 hours ago"],
    [86400, "1 day ago"],
    [172800, "2 days ago"],
    [604799, "6 days ago"],
    [604800, "1 week ago"],
    [1209600, "2 weeks ago"],
    [2591999, "4 weeks ago"],
    [2592000, "1 month ago"],
    [5184000, "2 months ago"],
    [31535999, "12 months ago"],
    [31536000, "1 year ago"],
    [63072000, "2 years ago"],
  ])("%i seconds ago → %s", (d, expected) => {
    expect(format_time_ago(NOW - d, NOW)).toBe(expected);
  });
});
