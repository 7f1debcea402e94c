#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour
# sanitizers, build-fuzz/) and runs each for SECONDS (default 20) over a corpus
# seeded from the starter themes. A crash leaves its input in build-fuzz/crashes/
# and fails the script.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
dir=build-fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
CC=clang-16 CXX=clang++-16 cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLACKWAVE_FUZZ=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" --target theme_file_fuzz manifest_fuzz image_path_fuzz

corpus=$dir/corpus
mkdir -p "$corpus/theme_file" "$corpus/manifest" "$corpus/image_path" "$dir/crashes"
cp assets/starter-themes/*.json "$corpus/manifest/"
python3 - "$corpus" <<'PY'
import sys, zipfile, pathlib
corpus = pathlib.Path(sys.argv[1])
for manifest in sorted(pathlib.Path("assets/starter-themes").glob("*.json")):
    with zipfile.ZipFile(corpus / "theme_file" / (manifest.stem + ".kxtheme"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("theme.json", manifest.read_text())
for i, ref in enumerate(["/custom-images/img-0123456789abcdef0123456789abcdef.png", "/custom-images/../x.png",
                         "https://example.com/a.png", "/custom-images/a b.png", "/custom-images/con.png"]):
    (corpus / "image_path" / f"seed{i}").write_text(ref)
PY
status=0
for target in theme_file manifest image_path; do
  echo "fuzzing $target for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=0 "$dir/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
    -artifact_prefix="$dir/crashes/${target}-" "$corpus/$target" 2>"$dir/${target}.log" || {
      status=1; echo "  crash: see $dir/${target}.log"; tail -20 "$dir/${target}.log"; }
done
exit $status
