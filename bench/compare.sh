#!/usr/bin/env bash
# Times the image engine beside general HDR command-line tools on one
# 4096 x 2048 float panorama, all in the same run, and prints one table.
# Run by hand (not by CI):  bench/compare.sh [build-folder]
# Without a built benchmark in the folder (default build-compare) it configures
# and builds one in Release. Missing peer tools are installed with apt-get.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=$(realpath -m "${1:-$repo/build-compare}")
bench=$build/bench/lanterra_bench
runs=${COMPARE_RUNS:-3}

if [ ! -x "$bench" ]; then
  echo "building $bench" >&2
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLANTERRA_BENCH=ON >/dev/null
  cmake --build "$build" --target lanterra_bench -j"$(nproc)" >/dev/null
fi

need=()
for tool in pfsin pfsout pfspanoramic; do
  command -v "$tool" >/dev/null || { need+=(pfstools); break; }
done
command -v pfstmo_drago03 >/dev/null || need+=(pfstmo)
command -v nona >/dev/null || need+=(hugin-tools)
command -v oiiotool >/dev/null || need+=(openimageio-tools)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing ${need[*]}" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Smooth gradient, noise, a small sun of 20000 and a bright patch, in float.
oiiotool --pattern fill:top=0.9,0.95,1.2:bottom=0.08,0.06,0.05 4096x2048 3 \
  --noise:type=uniform:min=0:max=0.05:seed=7 \
  --fill:color=20000,19000,17000 12x12+3000+600 \
  --fill:color=40,36,30 300x120+800+1200 -d float -o pano.exr

# Best wall time of $runs runs, in milliseconds; empty when the command fails.
best() {
  local b="" s e t i
  for ((i = 0; i < runs; i++)); do
    s=$(date +%s%N)
    if ! "$@" >/dev/null 2>&1; then
      echo "failed: $*" >&2
      return 0
    fi
    e=$(date +%s%N)
    t=$(((e - s) / 1000000))
    if [ -z "$b" ] || [ "$t" -lt "$b" ]; then b=$t; fi
  done
  echo "$b"
}

# nona projects: one output layout, the panorama as a linear equirectangular input.
project() { # file, output format, width, height, field of view
  printf 'p f%s w%s h%s v%s n"EXR"\nm i0\ni w4096 h2048 f4 v360 Rt1 n"pano.exr"\n' "$2" "$3" "$4" "$5" >"$1"
}
project angular.pto 3 4096 4096 360
project mirrorball.pto 15 4096 4096 360
project face.pto 0 4096 4096 90
project tiny.pto 3 16 16 360

echo "timing the peers (best of $runs)" >&2
declare -A peer
peer[oiio_io]=$(best oiiotool pano.exr -o io.exr)
peer[pfs_io]=$(best bash -o pipefail -c 'pfsin pano.exr | pfsout io.pfm')
peer[nona_io]=$(best nona -o tiny -m EXR tiny.pto)
peer[drago]=$(best bash -o pipefail -c 'pfsin pano.exr | pfstmo_drago03 | pfsout drago.pfm')
peer[nona_angular]=$(best nona -o out -m EXR angular.pto)
peer[nona_mirrorball]=$(best nona -o out -m EXR mirrorball.pto)
peer[nona_face]=$(best nona -o out -m EXR face.pto)
peer[pfs_angular]=$(best bash -o pipefail -c 'pfsin pano.exr | pfspanoramic polar+angular -w 4096 -h 4096 | pfsout a.pfm')
peer[pfs_mirrorball]=$(best bash -o pipefail -c 'pfsin pano.exr | pfspanoramic polar+mirrorball -w 4096 -h 4096 | pfsout m.pfm')
peer[oiio_blur]=$(best oiiotool pano.exr --blur 31x31 -o blur.exr)
peer[oiio_resize]=$(best oiiotool pano.exr --resize 500x250 -o small.exr)

echo "timing ours" >&2
LANTERRA_BENCH_EXR=$work/pano.exr "$bench" --benchmark_filter='^BM_Cmp' --benchmark_repetitions="$runs" \
  --benchmark_format=csv 2>/dev/null >ours.csv
declare -A ours
while IFS=, read -r name ms; do ours[$name]=$ms; done < <(
  awk -F, 'NR > 1 && $1 ~ /^"BM_Cmp/ && $1 !~ /_(mean|median|stddev|cv)"$/ {
             gsub(/"/, "", $1); sub(/\/real_time$/, "", $1); sub(/^BM_Cmp/, "", $1)
             if (!($1 in m) || $3 < m[$1]) m[$1] = $3 }
           END { for (k in m) printf "%s,%.1f\n", k, m[k] }' ours.csv)

floor=${ours[MemoryFloor]}
div() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b + 0 <= 0) print "-"; else printf "%.2f", a / b }'; }
sub() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", (a - b > 0 ? a - b : 0) }'; }

row() { # operation, our op ms, our chain ms, peer label, peer chain ms, peer read/write ms
  local op_ms=$2 chain=$3 label=$4 pchain=${5:-} pio=${6:-} popt="-" ratio="-" opratio="-"
  if [ -n "$pchain" ]; then
    ratio=$(div "$chain" "$pchain")
    if [ -n "$pio" ]; then
      popt=$(sub "$pchain" "$pio")
      opratio=$(div "$op_ms" "$popt")
    fi
  fi
  printf '%-26s %9s %7s %9s  %-30s %9s %8s %9s %8s\n' "$1" "$op_ms" "$(div "$op_ms" "$floor")" "${chain:--}" \
    "$label" "${pchain:--}" "$ratio" "$popt" "$opratio"
}

echo
echo "4096 x 2048 float RGB, $(nproc) cores; times in ms, best of $runs; ratios are ours / theirs (below 1: ours faster)."
echo "op = the operation on the image in memory (ours; for a peer: its chain less its own read and write of the file);"
echo "chain = load EXR, operate, save (EXR, or PFM where the peer writes PFM); x floor = op / memory floor."
printf '%-26s %9s %7s %9s  %-30s %9s %8s %9s %8s\n' operation "our op" "x floor" "our chain" peer "its chain" "chain" "its op" "op"
row "memory floor" "$floor" "" "" ""
row "load EXR; chain: + save" "${ours[Load]}" "${ours[LoadSave]}" "oiiotool in -o out" "${peer[oiio_io]}"
row "" "" "${ours[LoadSave]}" "pfsin | pfsout" "${peer[pfs_io]}"
names=("straight" "Drago" "Reinhard" "straight L" "Hable" "Heil/Burgess-Dawson" "Acc Hable" "Duiker" "Acc ch5")
for op in 0 3 5 6 7 8; do row "tone ${names[$op]}" "${ours[Tone/$op]}" "" ""; done
row "tone Drago" "${ours[Tone/1]}" "${ours[ToneChain/1]}" "pfstmo_drago03" "${peer[drago]}" "${peer[pfs_io]}"
row "tone Reinhard" "${ours[Tone/2]}" "" ""
row "tone Hable" "${ours[Tone/4]}" "${ours[ToneChain/4]}" "(chain saved as PFM)"
row "reproject angular" "${ours[Reproject/1]}" "${ours[ReprojectChain/1]}" "nona f3 v360" "${peer[nona_angular]}" "${peer[nona_io]}"
row "" "${ours[Reproject/1]}" "${ours[ReprojectChain/1]}" "pfspanoramic polar+angular" "${peer[pfs_angular]}" "${peer[pfs_io]}"
row "reproject mirror ball" "${ours[Reproject/2]}" "${ours[ReprojectChain/2]}" "nona f15 v360" "${peer[nona_mirrorball]}" "${peer[nona_io]}"
row "" "${ours[Reproject/2]}" "${ours[ReprojectChain/2]}" "pfspanoramic polar+mirrorball" "${peer[pfs_mirrorball]}" "${peer[pfs_io]}"
row "reproject vertical cross" "${ours[Reproject/3]}" "${ours[ReprojectChain/3]}" "nona f0 v90 (one face)" "${peer[nona_face]}" "${peer[nona_io]}"
row "lat-long blur r128" "${ours[Blur]}" "${ours[BlurChain]}" "oiiotool --blur 31x31" "${peer[oiio_blur]}" "${peer[oiio_io]}"
row "anti-spot" "${ours[AntiSpot]}" "${ours[AntiSpotChain]}" "oiiotool --blur 31x31" "${peer[oiio_blur]}" "${peer[oiio_io]}"
row "fit into 500 x 250" "${ours[Fit/0]}" "${ours[FitChain]}" "oiiotool --resize 500x250" "${peer[oiio_resize]}" "${peer[oiio_io]}"
row "thumbnail 50 x 50" "${ours[Fit/-1]}" "" ""
echo
echo "nona, pfspanoramic: 4096 x 4096 output (ours computes the same 4096 x 4096 square and saves it at 4096 x 2048);"
echo "nona's read and write is estimated by a 16 x 16 output of the same project."
