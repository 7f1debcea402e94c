/** How long ago a UNIX time (seconds) was, as the pages write it. */
export function format_time_ago(time: number, now_seconds: number = Math.floor(Date.now() / 1000)): string {
  const d = Math.max(0, now_seconds - time);
  const n = (unit: number) => Math.floor(d / unit);
  if (d < 60) return "Just now";
  if (d < 120) return "1 minute ago";
  if (d < 3600) return `${n(60)} minutes ago`;
  if (d < 7200) return "1 hour ago";
  if (d < 86400) return `${n(3600)} hours ago`;
  if (d < 172800) return "1 day ago";
  if (d < 604800) return `${n(86400)} days ago`;
  if (d < 1209600) return "1 week ago";
  if (d < 2592000) return `${n(604800)} weeks ago`;
  if (d < 5184000) return "1 month ago";
  if (d < 31536000) return `${n(2592000)} months ago`;
  if (d < 63072000) return "1 year ago";
  return `${n(31536000)} years ago`;
}
