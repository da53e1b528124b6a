#!/usr/bin/env bash
# Times the image engine beside general HDR command-line tools on float RGB
# panoramas, all in one run, and prints one table per size. Run by hand (not
# by CI):  bench/compare.sh [build-folder]
#   COMPARE_SIZES       widths of the panoramas, each twice as wide as high
#                       (default "4096 16384")
#   COMPARE_PEER_SIZES  widths at which the peers run too (default "4096")
#   COMPARE_RUNS        runs of every command; the table gives medians (3).
#                       Each peer row is timed in pairs, ours right before the
#                       peer's (ours, peer, ours, peer ...), so that both see
#                       the same load; its ratio is the median of the pairs'.
# Without a built benchmark in the folder (default build-compare) it configures
# and builds one in Release. Missing peer tools are installed with apt-get.
# Every peer is set up to do the work ours does where it can; the notes under
# each table say what still differs and why.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=$(realpath -m "${1:-$repo/build-compare}")
bench=$build/bench/lanterra_bench
runs=${COMPARE_RUNS:-3}
sizes=${COMPARE_SIZES:-4096 16384}
peer_sizes=${COMPARE_PEER_SIZES:-4096}
threads=$(nproc)
# The C library's huge pages for the allocations FreeImage makes itself, as
# run.sh and the tests have them.
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"

if [ ! -x "$bench" ]; then
  echo "building $bench" >&2
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLANTERRA_BENCH=ON >/dev/null
  cmake --build "$build" --target lanterra_bench -j"$threads" >/dev/null
fi

need=()
for tool in pfsin pfsout pfspanoramic; do
  command -v "$tool" >/dev/null || { need+=(pfstools); break; }
done
command -v pfstmo_drago03 >/dev/null || need+=(pfstmo)
command -v luminance-hdr-cli >/dev/null || need+=(luminance-hdr)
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

# Wall time of one run of a command in milliseconds; "-" when it fails.
wall_ms() {
  local s e
  s=$(date +%s%N)
  if ! "$@" >/dev/null 2>&1; then
    echo "failed: $*" >&2
    echo "-"
    return 0
  fi
  e=$(date +%s%N)
  echo $(((e - s) / 1000000))
}

# One run of our benchmark `name` (BM_Cmp<name>, as the table names it) in
# milliseconds per iteration, on all threads or on one core ("1").
ours_ms() { # name, threads
  local filter="^BM_Cmp${1}(/real_time)?\$" env=()
  [ "$2" = 1 ] && env=(env LANTERRA_THREADS=1 taskset -c 0)
  "${env[@]}" env LANTERRA_BENCH_EXR="$work/pano.exr" "$bench" --benchmark_filter="$filter" \
    --benchmark_min_time=0.01 --benchmark_format=json 2>/dev/null |
    python3 -c 'import json, sys
b = [x for x in json.load(sys.stdin)["benchmarks"] if x.get("run_type") != "aggregate"]
print(round(b[0]["real_time"]) if b else "-")' 2>/dev/null || echo "-"
}

# Times ours and the peer in $runs pairs, ours first in each, and keeps in
# pairs[key] "our median, peer median, median of the pairs' ratios". The
# peer's time is its wall time (paired), or the one it prints itself for its
# operator alone (paired_own: the first number on its output line that
# starts with the pattern, as luminance-hdr-cli -v prints "tmo_drago03 = 41
# msec").
declare -A pairs=()
paired() { # key, our benchmark name, threads (all or 1), peer command...
  pair_runs wall_ms "$@"
}
own_pattern=""
paired_own() { # key, our benchmark name, threads, pattern, peer command...
  local key=$1 name=$2 threads=$3
  own_pattern=$4
  shift 4
  pair_runs own_ms "$key" "$name" "$threads" "$@"
}
own_ms() { # command...
  local ms
  ms=$("$@" 2>&1 | awk -v pat="$own_pattern" '!found && index($0, pat) == 1 {
    for (f = 1; f <= NF; f++) if ($f ~ /^[0-9.]+$/) { printf "%d", $f + 0.5; found = 1; break } }') || true
  echo "${ms:--}"
}
pair_runs() { # peer timer, key, our benchmark name, threads, peer command...
  local timer=$1 key=$2 name=$3 threads=$4 i o p ratios=() mine=() theirs=()
  shift 4
  for ((i = 0; i < runs; i++)); do
    o=$(ours_ms "$name" "$threads")
    p=$("$timer" "$@")
    [ "$o" != "-" ] && mine+=("$o")
    [ "$p" != "-" ] && theirs+=("$p")
    if [ "$o" != "-" ] && [ "$p" != "-" ] && [ "$p" -gt 0 ]; then
      ratios+=("$(awk -v a="$o" -v b="$p" 'BEGIN { printf "%.4f", a / b }')")
    fi
  done
  pairs[$key]="$(middle "${mine[@]}"),$(middle "${theirs[@]}"),$(middle "${ratios[@]}")"
}

# Median of the arguments; "-" for none.
middle() {
  [ $# -eq 0 ] && { echo "-"; return; }
  printf '%s\n' "$@" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

# Every write of ours ends with fsync (the atomic writer); so does every peer's.
synced() { # output file, command...
  local out=$1
  shift
  "$@" && sync "$out"
}

# nona: the panorama as a linear equirectangular input, nearest-neighbour
# sampling (interpolator 6), one output layout.
project() { # file, projection, width, height, field of view
  printf 'p f%s w%s h%s v%s n"EXR"\nm i6\ni w%s h%s f4 v360 Rt1 n"pano.exr"\n' \
    "$2" "$3" "$4" "$5" "$W" "$H" >"$1"
}

for W in $sizes; do
  H=$((W / 2))
  s=$(awk -v w="$W" 'BEGIN { print w / 4096 }')
  echo "== $W x $H" >&2
  # Smooth gradient, noise, a small sun of 20000 and a bright patch, in float.
  oiiotool --threads "$threads" --pattern fill:top=0.9,0.95,1.2:bottom=0.08,0.06,0.05 "${W}x${H}" 3 \
    --noise:type=uniform:min=0:max=0.05:seed=7 \
    --fill:color=20000,19000,17000 "$(awk -v s="$s" 'BEGIN { printf "%dx%d+%d+%d", 12*s, 12*s, 3000*s, 600*s }')" \
    --fill:color=40,36,30 "$(awk -v s="$s" 'BEGIN { printf "%dx%d+%d+%d", 300*s, 120*s, 800*s, 1200*s }')" \
    -d float --compression piz -o pano.exr

  pairs=()
  if [[ " $peer_sizes " == *" $W "* ]]; then
    echo "timing the peers, each right after ours" >&2
    project angular.pto 3 "$W" "$W" 360
    project mirrorball.pto 15 "$W" "$W" 360
    one="taskset -c 0"
    # Ours samples the layout on a W x W square (then averages row pairs into
    # the W x H it saves): pfspanoramic samples and writes the same square.
    side=$W
    paired oiio_io LoadSaveInPlace all synced io.exr oiiotool --threads "$threads" pano.exr -d float --compression piz -o io.exr
    paired oiio_resize FitChain all synced small.exr oiiotool --threads "$threads" pano.exr --resize:filter=box 500x250 \
      -d float --compression piz -o small.exr
    paired nona_angular ReprojectChain/1/0 all synced out.exr nona -o out -m EXR angular.pto
    paired nona_mirrorball ReprojectChain/2/0 all synced out.exr nona -o out -m EXR mirrorball.pto
    paired oiio_blur BlurChain all synced blur.exr oiiotool --threads "$threads" pano.exr --blur 257x1 --blur 1x257 \
      -d float --compression piz -o blur.exr
    paired pfs_io LoadSave/1 1 synced io.pfm $one bash -o pipefail -c 'pfsin pano.exr | pfsout io.pfm'
    paired drago ToneChain/1 1 synced drago.pfm $one bash -o pipefail -c 'pfsin pano.exr | pfstmo_drago03 | pfsout drago.pfm'
    paired reinhard ToneChain/2 1 synced reinhard.pfm $one bash -o pipefail -c \
      'pfsin pano.exr | pfstmo_reinhard05 | pfsout reinhard.pfm'
    paired_own lhdr_drago Tone/1 all tmo_drago03 luminance-hdr-cli -v -l pano.exr --tmo drago --tmoDrgBias 0.85 \
      -o lhdr.tif
    paired_own lhdr_reinhard Tone/2 all tmo_reinhard05 luminance-hdr-cli -v -l pano.exr --tmo reinhard05 \
      --tmoR05Brightness 1 --tmoR05Chroma 0 --tmoR05Lightness 1 -o lhdr.tif
    paired pfs_angular ReprojectChain/1/1 1 synced a.pfm $one bash -o pipefail -c \
      "pfsin pano.exr | pfspanoramic polar+angular -w $side -h $side | pfsout a.pfm"
    paired pfs_mirrorball ReprojectChain/2/1 1 synced m.pfm $one bash -o pipefail -c \
      "pfsin pano.exr | pfspanoramic polar+mirrorball -w $side -h $side | pfsout m.pfm"
  fi

  echo "timing ours" >&2
  LANTERRA_BENCH_EXR=$work/pano.exr "$bench" --benchmark_filter='^BM_Cmp' --benchmark_repetitions="$runs" \
    --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null >ours.json
  # One thread on one core, as the pfstools pipes get.
  LANTERRA_THREADS=1 LANTERRA_BENCH_EXR=$work/pano.exr taskset -c 0 "$bench" \
    --benchmark_filter='^BM_Cmp(MemoryFloor|LoadSave/1|ToneChain/[12]|ReprojectChain/[12]/1)' \
    --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true --benchmark_format=json \
    2>/dev/null >ours1.json

  peers=""
  for k in "${!pairs[@]}"; do peers+="$k=${pairs[$k]} "; done
  python3 - "$W" "$H" "$threads" "$runs" ours.json ours1.json "$peers" <<'EOF'
import json, sys
W, H, threads, runs, many, one, peers = sys.argv[1:8]
def medians(path):
    # The median of the repetitions (a single run has no aggregates).
    out = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b["run_name"].replace("BM_Cmp", "").replace("/real_time", "")
        out[name] = (b["real_time"], b.get("bytes"))
    return out
ours, ours1 = medians(many), medians(one)
# key=our median,peer median,median ratio of the pairs
peer = {}
for kv in peers.split():
    k, v = kv.split("=")
    peer[k] = [None if x == "-" else float(x) for x in v.split(",")]
floor_ms, floor_bytes = ours["MemoryFloor"]
def fmt(x, digits=1):
    return "-" if x is None else f"{x:.{digits}f}"
def ratio(a, b):
    return None if a is None or b is None or b <= 0 else a / b
def op(name, table=ours):
    v = table.get(name)
    return (None, None) if v is None else v
rows = []
def row(label, name=None, chain=None, peer_label="", peer_key=None, table=ours):
    ms, moved = op(name, table) if name else (None, None)
    xfloor = ratio(ms, floor_ms * moved / floor_bytes) if ms is not None and moved else None
    chain_ms = op(chain, table)[0] if chain else None
    p = r = None
    if peer_key in peer:
        # The peer's rows: our chain as timed in the pairs beside it.
        chain_ms, p, r = peer[peer_key]
    rows.append((label, fmt(ms), fmt(xfloor, 2), fmt(chain_ms, 0), peer_label, fmt(p, 0), fmt(r, 2)))

row("memory floor (read + write)", "MemoryFloor")
row("fresh image, ours, written", "FreshImage/0")
row("fresh image, FreeImage's", "FreshImage/1")
row("load EXR; chain: + save", "Load", "LoadSaveInPlace", "oiiotool -o (piz float)", "oiio_io")
names = ["straight", "Drago", "Reinhard", "straight L", "Hable", "Heil/Burgess-Dawson", "Acc Hable", "Duiker", "Acc ch5"]
for i, n in enumerate(names):
    row(f"tone {n}", f"Tone/{i}")
row("Drago alone, peer's own time", "Tone/1", None, "luminance-hdr-cli -v (tmo_drago03)", "lhdr_drago")
row("Reinhard alone, peer's own time", "Tone/2", None, "luminance-hdr-cli -v (tmo_reinhard05)", "lhdr_reinhard")
row("float RGB copy", "Convert/0")
row("float to 24-bit bytes", "Convert/1")
row("map statistics", "Statistics")
row("retone to RGB bytes", "Retone")
row("fit into 500 x 250", "Fit/0", "FitChain", "oiiotool --resize box", "oiio_resize")
row("thumbnail 50 x 50", "Fit/-1")
row("reproject angular", "Reproject/1", "ReprojectChain/1/0", "nona f3 nearest", "nona_angular")
row("reproject mirror ball", "Reproject/2", "ReprojectChain/2/0", "nona f15 nearest", "nona_mirrorball")
row("reproject vertical cross", "Reproject/3", "ReprojectChain/3/0")
row("lat-long blur r128", "Blur/0", "BlurChain", "oiiotool --blur 257x1 1x257", "oiio_blur")
row("adaptive blur r10", "Blur/1")
row("anti-spot", "AntiSpot")
row("load, angular, blur, save", None, "AngularBlurChain")
row("1 thread: floor", "MemoryFloor", table=ours1)
row("1 thread: load, save PFM", None, "LoadSave/1", "pfsin | pfsout", "pfs_io", table=ours1)
row("1 thread: Drago to PFM", None, "ToneChain/1", "pfsin | pfstmo_drago03 | pfsout", "drago", table=ours1)
row("1 thread: Reinhard to PFM", None, "ToneChain/2", "pfsin | pfstmo_reinhard05 | pfsout", "reinhard", table=ours1)
row("1 thread: angular to PFM", None, "ReprojectChain/1/1", "pfspanoramic polar+angular", "pfs_angular", table=ours1)
row("1 thread: mirror ball to PFM", None, "ReprojectChain/2/1", "pfspanoramic polar+mirrorball", "pfs_mirrorball", table=ours1)

print()
print(f"{W} x {H} float RGB, {threads} threads unless the row says 1 (then ours and the peer on one core);")
print(f"milliseconds, medians of {runs} runs; ratios are ours / theirs (below 1: ours faster), the median")
print("of the pairs' ratios, each pair our chain then the peer's, one right after the other.")
print("x floor = our time over the floor's time for the bytes the operation reads and writes.")
print("chain = load the EXR file, operate, save (EXR, piz, float; PFM on the 1-thread rows), fsync included.")
head = ("operation", "our ms", "x floor", "our chain", "peer", "its chain", "ratio")
widths = [30, 9, 8, 10, 34, 10, 7]
print("  ".join(h.ljust(w) if i in (0, 4) else h.rjust(w) for i, (h, w) in enumerate(zip(head, widths))))
for r in rows:
    print("  ".join(c.ljust(w) if i in (0, 4) else c.rjust(w) for i, (c, w) in enumerate(zip(r, widths))))
EOF
  if [ ${#pairs[@]} -gt 0 ]; then
    cat <<EOF
Notes on the peers (what still differs, and why it cannot match):
- oiiotool runs with the same threads, nona with all cores (it has no thread option);
  every peer's output is synced as ours is.
- nona writes the whole ${W} x ${W} square with an alpha channel as half floats (its OpenEXR
  writer has no float output); ours samples the same square and saves it at the source's
  ${W} x ${H}, as the layout's definition keeps the source's size.
- pfspanoramic reads and writes pfs streams through pfsin and pfsout; all three processes
  share one core, as ours runs on one thread there. It samples the ${W} x ${W} square ours
  samples and writes all of it, twice the pixels of our ${W} x ${H} (its mirror ball stops
  on an assertion of its own for a target that is not square).
- pfstmo_drago03 and pfstmo_reinhard05 write their float results; ours gives FreeImage's
  Drago and Reinhard bytes, written as floats. Both Dragos use the bias 0.85.
- luminance-hdr-cli's rows set the time it prints for its operator alone (-v) beside our
  operator alone (the "our chain" column there is ours as timed in those pairs, without
  load or save): its Drago before its gamma, ours with the Rec. 709 transfer curve and
  the bytes; its Reinhard 2005 with brightness 1, no chromatic and full light
  adaptation, ours with intensity 1 and the contrast from the image's key.
- No peer blurs a lat-long map (a row radius that grows to the whole width at the poles)
  or removes hot spots: the blur row's peer is a separable Gaussian of the same radius,
  summed tap by tap; ours costs the same at any radius. Anti-spot has no peer.
- oiiotool's box resize and ours weigh the source pixels alike.
EOF
  fi
done
