#!/usr/bin/env bash
# Speed and memory of quarvel-cli on a generated Topography file, beside what users would use
# instead (GDAL's ogr2ogr) and the floor set by the machine itself (wc -l, cat, gzip -dc).
#
#   bench/run-benchmarks.sh [--size SIZE] [--repeat N] [--mixed] [--no-peers]
#   bench/run-benchmarks.sh --large [SIZE]     # bounded memory on a file of 5G or more
#   bench/run-benchmarks.sh --merge [SIZE]     # a delivery of overlapping 10M chunks, 2G in all
#       [--chunk SIZE]                         # chunks of another size
#   bench/run-benchmarks.sh --update [SIZE]    # a change-only file applied to a merged set
#   bench/run-benchmarks.sh --long-line [SIZE] # files of SIZE (default 1G) almost all one line
#   bench/run-benchmarks.sh --ratios [merge]   # the four speed ratios, each beside its yardstick
#                                              # (merge: only --merge against plain conversion)
#       [--repeat N] [--size SIZE]             # N pairs (default 5), files of SIZE (200M)
#       [--update-size SIZE]                   # the supply merged for the update (default 6G: a set of 2 GB)
#
# SIZE takes the generator's suffixes (K, M, G: powers of 1000); MB below are 10^6 bytes.
# Generated files are cached under build/bench-data. Each figure is the best of N runs on a
# warm page cache; the load average is printed with every figure, since figures taken while
# other work runs on the machine are not reliable. The generated file lists its features
# grouped by type, as delivered chunk files do; --mixed interleaves the types (ogr2ogr then
# reads the file once per layer).
# --merge converts the chunks with and without --merge: merging may cost at most a fifth of
# the throughput, and must drop exactly the repeats made where the chunks overlap. It also
# shows the memory of the merge index for 10 million distinct features (target <= 24 bytes
# each). The chunks are 10 MB each unless --chunk gives another size: a delivery comes as
# hundreds of files of a few megabytes, and 2G makes 200 of them. --update merges a generated supply of SIZE (default 6G, which makes a layer set of
# about 2 GB) and applies a change-only file of 5 % of its features to the set, beside a
# conversion of the supply and the yardstick for the update: a durable copy of the set (cp,
# then sync), taken in turn with the update N times; the update should take at most 1/0.8
# of the copy's time (median of the pairs' ratios, with their spread). The update's memory: its index takes 24 bytes per changed
# TOID; the rest is buffers. --long-line converts a file whose one coordinates line is SIZE
# bytes (its vertices pass through the spill file), and two files that are refused at the line
# limit: one whose descriptive term is SIZE bytes, one that has no line end at all; each
# within the peak memory target. --ratios times each piece of work in turn with its yardstick
# (yardstick, work, yardstick, work ...: both see the same state of the machine), N pairs after
# one untimed run of each, and prints both medians with their spread and the median of the
# pairs' ratios (the yardstick's time over the work's, 1 being as fast as the yardstick) with
# its spread: --jobs 1 against cat FILE | cat with both ends on one core (target 0.6), on the
# default mix and on a file of a few very large areas (generate_topography --large-areas: rings
# of thousands of vertices);
# --update against a durable copy of the set (cp, then sync; target 0.8); --merge of 100 MB
# chunks against their plain conversion (target 0.8). The update fuzz target's runs per second
# are printed by scripts/fuzz.sh, on its sanitizer build, and are not timed here.
# QUARVEL_BENCH_BUILD names another build directory than build/.
set -euo pipefail
cd "$(dirname "$0")/.."

size=200M
repeat=3
repeat_given=
peers=1
large=
merge=
merge_chunk=10M
update=
long_line=
ratios=
update_size=6G
order=
while [[ $# -gt 0 ]]; do
  case $1 in
    --size) size=$2; shift 2 ;;
    --repeat) repeat=$2; repeat_given=1; shift 2 ;;
    --no-peers) peers=0; shift ;;
    --mixed) order=-mixed; shift ;;
    --large)
      large=5G
      if [[ $# -gt 1 && $2 != --* ]]; then large=$2; shift; fi
      shift ;;
    --merge)
      merge=2G
      if [[ $# -gt 1 && $2 != --* ]]; then merge=$2; shift; fi
      shift ;;
    --chunk) merge_chunk=$2; shift 2 ;;
    --update)
      update=6G
      if [[ $# -gt 1 && $2 != --* ]]; then update=$2; shift; fi
      shift ;;
    --long-line)
      long_line=1G
      if [[ $# -gt 1 && $2 != --* ]]; then long_line=$2; shift; fi
      shift ;;
    --ratios)
      ratios=all
      if [[ $# -gt 1 && $2 == merge ]]; then ratios=merge; shift; fi
      shift ;;
    --update-size) update_size=$2; shift 2 ;;
    -h|--help) sed -n '2,/^set /p' "$0" | sed '$d'; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

readonly target_mbps=300 target_peak_mb=64 target_vs_ogr=30 target_gz_share=80 target_jobs=1.7
readonly target_merge_share=0.8 target_index_bytes=24 merge_overlap=0.05 target_update_share=0.8

scripts/install-deps.sh time gzip
build=$(realpath -m "${QUARVEL_BENCH_BUILD:-build}")
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target quarvel-cli generate_topography generate_long_line \
  merge_index_memory >/dev/null
cli=$build/src/quarvel-cli
generator=$build/bench/generate_topography
data=$build/bench-data
out=$build/bench-out
mkdir -p "$data"

load() { awk '{print "load " $1 " " $2 " " $3}' /proc/loadavg; }
bytes_of() { stat -c %s "$1"; }
mb() { awk -v b="$1" 'BEGIN {printf "%.1f", b / 1e6}'; }

# generated FILE SIZE: the cached file, made again when the generator is newer.
generated() {
  local file=$1 want=$2
  if [[ ! -s $file || $generator -nt $file ]]; then
    echo "Generating $want bytes into $file ..." >&2
    "$generator" "$file.part" "$want" ${order:+--mixed}
    mv "$file.part" "$file"
    rm -f "${file%.gml}.gfs" "$file.gz"
  fi
}

# measure LABEL CMD...: runs CMD $repeat times under /usr/bin/time -v and keeps the fastest
# run's wall time (seconds), CPU time and peak resident memory (kB) in best_* variables, and
# the last run's standard output in last_output.
measure() {
  local label=$1; shift
  local log; log=$(mktemp)
  best_wall= best_cpu= best_rss=
  for ((run = 1; run <= repeat; run++)); do
    fresh_out
    # Wall time from the shell's microsecond clock: time -v shows only hundredths, too coarse
    # for runs of a fifth of a second.
    local started=$EPOCHREALTIME
    if ! /usr/bin/time -v -o "$log" "$@" >"$log.out" 2>"$log.err"; then
      echo "$label failed:" >&2; cat "$log.err" "$log" >&2; rm -f "$log" "$log.out" "$log.err"
      exit 1
    fi
    local ended=$EPOCHREALTIME
    local wall cpu rss
    wall=$(awk -v a="$started" -v b="$ended" 'BEGIN {printf "%.4f", b - a}')
    cpu=$(awk -F': ' '/User time/ {u = $2} /System time/ {s = $2} END {print u + s}' "$log")
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
    if [[ -z $best_wall ]] || awk -v a="$wall" -v b="$best_wall" 'BEGIN {exit !(a < b)}'; then
      best_wall=$wall best_cpu=$cpu best_rss=$rss
    fi
  done
  last_output=$(cat "$log.out")
  rm -f "$log" "$log.out" "$log.err"
}

# report LABEL BYTES: one line with the best run's figures.
report() {
  awk -v label="$1" -v bytes="$2" -v wall="$best_wall" -v cpu="$best_cpu" -v rss="$best_rss" \
      -v load="$(load)" 'BEGIN {
        rate = wall > 0 ? bytes / 1e6 / wall : 0
        cpurate = cpu > 0 ? bytes / 1e6 / cpu : 0
        printf "%-32s %7.3f s %7.1f MB/s | cpu %6.2f s %7.1f MB/s | peak %6.1f MB | %s\n",
               label, wall, rate, cpu, cpurate, rss / 1024, load }'
}
rate_of() { awk -v b="$1" -v w="$2" 'BEGIN {print (w > 0 ? b / 1e6 / w : 0)}'; }
verdict() { awk -v v="$1" -v t="$2" 'BEGIN {print (v >= t ? "met" : "MISSED")}'; }

# Each run starts with no other run's pages waiting for the disk.
fresh_out() { rm -rf "$out"; mkdir -p "$out"; sync; }
# Features the command line can do; runs that need a missing one are skipped with a note.
has_jobs() { grep -q -- '--jobs' <<<"$("$cli" --help 2>&1)"; }

echo "quarvel-cli benchmark, $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC')"
if awk -v n="$(nproc)" '{exit !($1 >= n / 2)}' /proc/loadavg; then
  echo "warning: $(load) on $(nproc) cores: other work competes for the cores, wall times are" \
    "not reliable (the cpu columns suffer less)"
fi

# --- the four speed ratios, each beside its yardstick, from runs taken in turn -------------
if [[ -n $ratios ]]; then
  pairs=$repeat
  [[ $repeat_given ]] || pairs=5
  # Median, lowest and highest of numbers given one a line.
  median_spread() { sort -g | awk '{v[NR] = $1} END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.4f %.4f %.4f\n", m, v[1], v[NR] }'; }
  # seconds FUNCTION: runs it (its preparation, prepare_FUNCTION when there is one, untimed)
  # and prints its wall time.
  seconds() {
    if declare -F "prepare_$1" >/dev/null; then "prepare_$1"; fi
    local started=$EPOCHREALTIME
    "$1" >/dev/null || { echo "failed: $1" >&2; exit 1; }
    awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN {printf "%.4f", b - a}'
  }
  declare -A ratio_of=()
  # paired KEY TITLE BYTES TARGET YARD_LABEL YARD WORK_LABEL WORK: YARD and WORK (functions)
  # in turn, pairs times after one untimed run of each; prints the medians, spreads and the
  # ratio YARD/WORK of each pair, its median kept in ratio_of[KEY].
  paired() {
    local key=$1 title=$2 bytes=$3 target=$4 yard_label=$5 yard=$6 work_label=$7 work=$8
    local yard_walls=() work_walls=() ratios=() run
    echo "$title, $(mb "$bytes") MB, $pairs pairs | before: $(load)"
    seconds "$yard" >/dev/null
    seconds "$work" >/dev/null
    for ((run = 0; run < pairs; run++)); do
      yard_walls+=("$(seconds "$yard")")
      work_walls+=("$(seconds "$work")")
      ratios+=("$(awk -v y="${yard_walls[run]}" -v w="${work_walls[run]}" \
        'BEGIN {print (w > 0 ? y / w : 0)}')")
    done
    local label walls median low high
    for label in yard work; do
      if [[ $label == yard ]]; then walls=("${yard_walls[@]}"); else walls=("${work_walls[@]}"); fi
      read -r median low high < <(printf '%s\n' "${walls[@]}" | median_spread)
      awk -v l="$([[ $label == yard ]] && echo "$yard_label" || echo "$work_label")" \
          -v b="$bytes" -v m="$median" -v lo="$low" -v hi="$high" 'BEGIN {
        printf "  %-34s %7.3f s %7.1f MB/s (runs %.3f to %.3f s)\n", l, m, b / 1e6 / m, lo, hi }'
    done
    read -r median low high < <(printf '%s\n' "${ratios[@]}" | median_spread)
    ratio_of[$key]=$(printf '%.2f (%.2f to %.2f), target >= %.2f: %s' "$median" "$low" "$high" \
      "$target" "$(verdict "$median" "$target")")
    echo "  ratio ${ratio_of[$key]} | after: $(load)"
  }

  # --jobs 1 against cat FILE | cat, on two shapes of file.
  convert_one() { "$cli" --output-dir "$out" --jobs 1 "$shape_file"; }
  prepare_convert_one() { fresh_out; }
  # Both ends of the pipe on one core: on an otherwise idle virtual machine a pipe between two
  # cores waits for the other core to wake at every buffer, and cat | cat then ran at a fifth
  # of its speed (0.25 s against 0.05 s for 200 MB here); pinned, it moves the bytes as fast
  # as the machine can, idle or busy, which is the yardstick wanted.
  cat_cat() {
    if command -v taskset >/dev/null; then
      taskset -c 0 sh -c 'cat "$1" | cat >/dev/null' cat_cat "$shape_file"
    else
      cat "$shape_file" | cat >/dev/null
    fi
  }
  shapes=(default large-areas)
  [[ $ratios == merge ]] && shapes=()
  for shape in "${shapes[@]}"; do
    shape_file=$data/topo-$size$order.gml
    if [[ $shape == large-areas ]]; then
      shape_file=$data/topo-$size$order-large-areas.gml
      if [[ ! -s $shape_file || $generator -nt $shape_file ]]; then
        echo "Generating $size bytes of large areas into $shape_file ..." >&2
        "$generator" "$shape_file.part" "$size" ${order:+--mixed} --large-areas
        mv "$shape_file.part" "$shape_file"
      fi
    else
      generated "$shape_file" "$size"
    fi
    cat "$shape_file" >/dev/null
    paired "jobs1-$shape" "--jobs 1 vs cat | cat, $shape file" "$(bytes_of "$shape_file")" 0.6 \
      "cat FILE | cat (one core)" cat_cat "quarvel-cli --jobs 1" convert_one
    echo
  done

  # --merge of 100 MB chunks against their plain conversion.
  chunk_dir=$data/ratio-chunks-$size$order
  mkdir -p "$chunk_dir"
  merge_chunks=()
  for i in 0 1 2 3; do
    chunk=$chunk_dir/chunk-$i.gml
    if [[ ! -s $chunk || $generator -nt $chunk ]]; then
      "$generator" "$chunk.part" 100M --chunk "$i" --overlap "$merge_overlap" ${order:+--mixed} \
        >/dev/null
      mv "$chunk.part" "$chunk"
    fi
    merge_chunks+=("$chunk")
  done
  chunk_bytes=$(stat -c %s "${merge_chunks[@]}" | awk '{s += $1} END {print s}')
  cat "${merge_chunks[@]}" >/dev/null
  plain_chunks() { "$cli" --output-dir "$out" "${merge_chunks[@]}"; }
  merge_chunks_run() { "$cli" --merge merged --output-dir "$out" "${merge_chunks[@]}"; }
  prepare_plain_chunks() { fresh_out; }
  prepare_merge_chunks_run() { fresh_out; }
  paired merge "--merge vs plain conversion, 4 chunks of 100 MB" "$chunk_bytes" \
    "$target_merge_share" "quarvel-cli (plain)" plain_chunks "quarvel-cli --merge" \
    merge_chunks_run
  echo
  if [[ $ratios == merge ]]; then
    echo "Ratio (median of the pairs, lowest to highest):"
    echo "  --merge / plain conversion              ${ratio_of[merge]}"
    exit 0
  fi

  # --update against a durable copy of the merged set.
  supply=$data/topo-$update_size$order.gml
  generated "$supply" "$update_size"
  changes=$data/cou-$update_size$order.gml
  if [[ ! -s $changes || $generator -nt $changes ]]; then
    "$generator" "$changes.part" "$update_size" ${order:+--mixed} --changes 0.05 \
      >"$changes.counts"
    mv "$changes.part" "$changes"
  fi
  holding=$build/bench-holding
  pristine=$build/bench-holding-pristine
  rm -rf "$holding" "$pristine"; mkdir -p "$pristine"
  "$cli" --merge set --output-dir "$pristine" "$supply" >/dev/null
  held_bytes=$(du -cb "$pristine"/set_* | tail -1 | cut -f1)
  restore() { rm -rf "$holding" "$out"; cp -a "$pristine" "$holding"; mkdir -p "$out"; sync; }
  durable_copy() { cp "$holding"/set_* "$out"/ && sync "$out"/set_*; }
  update_set() { "$cli" --update set --output-dir "$holding" "$changes"; }
  prepare_durable_copy() { restore; }
  prepare_update_set() { restore; }
  paired update "--update vs a durable copy of the set (cp, then sync)" "$held_bytes" \
    "$target_update_share" "cp + sync (the set)" durable_copy "quarvel-cli --update" update_set
  rm -rf "$holding" "$pristine" "$out"
  echo

  echo "Ratios (median of the pairs, lowest to highest):"
  echo "  --jobs 1 / cat | cat, default file      ${ratio_of[jobs1-default]}"
  echo "  --jobs 1 / cat | cat, large areas file  ${ratio_of[jobs1-large-areas]}"
  echo "  --update / cp + sync                    ${ratio_of[update]}"
  echo "  --merge / plain conversion              ${ratio_of[merge]}"
  echo "  update fuzz target runs per second: printed by scripts/fuzz.sh (sanitizer build)"
  exit 0
fi

# --- files that are almost all one line ----------------------------------------------------
if [[ -n $long_line ]]; then
  long_generator=$build/bench/generate_long_line
  echo "Disk: $(df -h "$data" | awk 'NR == 2 {print $4 " free on " $6}')"
  for kind in coordinates value one-line; do
    file=$data/long-$kind-$long_line.gml
    if [[ ! -s $file || $long_generator -nt $file ]]; then
      echo "Generating $long_line bytes into $file ..." >&2
      "$long_generator" "$file.part" "$long_line" "$kind"
      mv "$file.part" "$file"
    fi
    fresh_out
    log=$(mktemp)
    started=$EPOCHREALTIME
    status=0
    /usr/bin/time -v -o "$log" "$cli" --product topo --output-dir "$out" "$file" \
      >"$log.out" 2>"$log.err" || status=$?
    ended=$EPOCHREALTIME
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
    wall=$(awk -v a="$started" -v b="$ended" 'BEGIN {printf "%.4f", b - a}')
    outcome=$(if [[ $status -eq 0 ]]; then tail -1 "$log.out"; else tail -1 "$log.err"; fi)
    awk -v kind="$kind" -v bytes="$(bytes_of "$file")" -v wall="$wall" -v rss="$rss" \
        -v t="$target_peak_mb" -v status="$status" -v outcome="$outcome" -v load="$(load)" 'BEGIN {
      printf "%-12s %7.1f MB %7.2f s %7.1f MB/s | peak %6.1f MB (target < %d MB: %s) | exit %d | %s\n",
             kind, bytes / 1e6, wall, bytes / 1e6 / wall, rss / 1024, t,
             rss / 1024 < t ? "met" : "MISSED", status, load
      printf "             %s\n", outcome }'
    rm -f "$log" "$log.out" "$log.err"
  done
  rm -rf "$out"
  exit 0
fi

# --- a change-only file applied to a merged layer set -------------------------------------
if [[ -n $update ]]; then
  supply=$data/topo-$update$order.gml
  generated "$supply" "$update"
  changes=$data/cou-$update$order.gml
  if [[ ! -s $changes || $generator -nt $changes ]]; then
    "$generator" "$changes.part" "$update" ${order:+--mixed} --changes 0.05 >"$changes.counts"
    mv "$changes.part" "$changes"
  fi
  holding=$build/bench-holding
  pristine=$build/bench-holding-pristine
  rm -rf "$holding" "$pristine"; mkdir -p "$pristine"
  supply_bytes=$(bytes_of "$supply")
  measure "quarvel-cli (the supply)" "$cli" --output-dir "$out" "$supply"
  report "quarvel-cli (the supply)" "$supply_bytes"
  plain_rate=$(rate_of "$supply_bytes" "$best_wall")
  "$cli" --merge set --output-dir "$pristine" "$supply" >/dev/null
  held_bytes=$(du -cb "$pristine"/set_* | tail -1 | cut -f1)
  echo "Layer set: $(mb "$held_bytes") MB; change-only file: $(mb "$(bytes_of "$changes")") MB,"     "$(tr '\n' ' ' <"$changes.counts")"
  # The yardstick, a durable copy of the set (cp, then sync of the copies), and the update
  # taken in turn, copy then update, so that both see the same state of the machine. Before
  # each, untimed: the set as the merge wrote it (every update applies the changes afresh),
  # no earlier run's copy, and nothing waiting for the disk.
  restore() { rm -rf "$holding" "$out"; cp -a "$pristine" "$holding"; mkdir -p "$out"; sync; }
  timed() {
    local started=$EPOCHREALTIME
    "$@" >/dev/null || { echo "failed: $*" >&2; exit 1; }
    awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN {printf "%.4f", b - a}'
  }
  copy_walls=() update_walls=()
  for ((run = 1; run <= repeat; run++)); do
    restore
    copy_walls+=("$(timed bash -c "cp '$holding'/set_* '$out'/ && sync '$out'/set_*")")
    restore
    update_walls+=("$(timed "$cli" --update set --output-dir "$holding" "$changes")")
    echo "  run $run: copy ${copy_walls[-1]} s, update ${update_walls[-1]} s | $(load)"
  done
  # Median, lowest and highest of numbers given one a line.
  spread() { sort -g | awk '{v[NR] = $1} END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.4f %.4f %.4f\n", m, v[1], v[NR] }'; }
  read -r copy_median copy_low copy_high < <(printf '%s\n' "${copy_walls[@]}" | spread)
  read -r update_median update_low update_high < <(printf '%s\n' "${update_walls[@]}" | spread)
  ratios=()
  for ((i = 0; i < repeat; i++)); do
    ratios+=("$(awk -v c="${copy_walls[i]}" -v u="${update_walls[i]}" 'BEGIN {print (u > 0 ? c / u : 0)}')")
  done
  read -r ratio_median ratio_low ratio_high < <(printf '%s\n' "${ratios[@]}" | spread)
  awk -v b="$held_bytes" -v cm="$copy_median" -v cl="$copy_low" -v ch="$copy_high" \
      -v um="$update_median" -v ul="$update_low" -v uh="$update_high" 'BEGIN {
    printf "%-32s %7.3f s %7.1f MB/s (runs %.3f to %.3f s)\n", "cp + sync (the set)", cm, b / 1e6 / cm, cl, ch
    printf "%-32s %7.3f s %7.1f MB/s (runs %.3f to %.3f s)\n", "quarvel-cli --update (the set)", um, b / 1e6 / um, ul, uh }'
  update_rate=$(rate_of "$held_bytes" "$update_median")
  echo
  echo "Targets:"
  awk -v r="$ratio_median" -v lo="$ratio_low" -v hi="$ratio_high" -v t="$target_update_share" \
      -v n="$repeat" 'BEGIN {
    printf "  update / durable copy of the set %.2f (median of %d pairs, %.2f to %.2f), target >= %.2f: %s\n",
           r, n, lo, hi, t, (r >= t ? "met" : "MISSED") }'
  awk -v u="$update_rate" -v p="$plain_rate" 'BEGIN {
    printf "  update %.1f MB/s of the set vs conversion %.1f MB/s of the supply\n", u, p }'
  # The update's memory, once more from the merged set.
  restore
  measure "quarvel-cli --update" "$cli" --update set --output-dir "$holding" "$changes"
  awk -v r="$best_rss" 'BEGIN { printf "  peak memory of the update %.1f MB\n", r / 1024 }'
  rm -rf "$holding" "$pristine" "$out"
  exit 0
fi

# --- a delivery of overlapping chunks, with and without --merge ---------------------------
if [[ -n $merge ]]; then
  merge_bytes=$(numfmt --from=si "$merge")
  merge_chunks=$((merge_bytes / $(numfmt --from=si "$merge_chunk")))
  ((merge_chunks >= 2)) || merge_chunks=2
  chunk_bytes=$((merge_bytes / merge_chunks))
  dir=$data/merge-$merge-$merge_chunks$order
  mkdir -p "$dir"
  chunks=()
  missing=0
  for ((i = 0; i < merge_chunks; i++)); do
    chunks+=("$(printf '%s/chunk-%03d.gml' "$dir" "$i")")
    [[ -s ${chunks[i]} && -s ${chunks[i]%.gml}.repeats && ! $generator -nt ${chunks[i]} ]] ||
      missing=$((missing + 1))
  done
  echo "Disk: $(df -h "$data" | awk 'NR == 2 {print $4 " free on " $6}')"
  # The missing chunks plus the outputs of one run, about half the input, with a margin.
  free_kb=$(df -Pk "$data" | awk 'NR == 2 {print $4}')
  need_kb=$(awk -v c="$chunk_bytes" -v m="$missing" -v all="$merge_bytes" \
    'BEGIN {printf "%d", (c * m + all * 0.7) / 1024 + 1048576}')
  if [[ $free_kb -lt $need_kb ]]; then
    echo "Not enough disk space for a $merge delivery: need $((need_kb / 1048576)) GB" >&2; exit 1
  fi
  for ((i = 0; i < merge_chunks; i++)); do
    chunk=${chunks[i]}
    if [[ ! -s $chunk || ! -s ${chunk%.gml}.repeats || $generator -nt $chunk ]]; then
      echo "Generating chunk $i of $merge_chunks, $chunk_bytes bytes, into $chunk ..." >&2
      "$generator" "$chunk.part" "$chunk_bytes" --chunk "$i" --overlap "$merge_overlap" \
        ${order:+--mixed} >"${chunk%.gml}.repeats.part"
      mv "${chunk%.gml}.repeats.part" "${chunk%.gml}.repeats"
      mv "$chunk.part" "$chunk"
    fi
  done
  # Each chunk's repeats are dropped by a merge of the chunks before it and itself.
  read -r repeats raised < <(sed -n 's/^Repeated features: \([0-9]*\) (\([0-9]*\) .*/\1 \2/p' \
    "$dir"/chunk-*.repeats | awk '{r += $1; h += $2} END {print r + 0, h + 0}')
  input_bytes=$(stat -c %s "${chunks[@]}" | awk '{s += $1} END {print s}')
  available_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)
  if ((input_bytes / 1024 > available_kb)); then
    echo "warning: the input ($(mb "$input_bytes") MB) does not fit in the free memory" \
      "($((available_kb / 1024)) MB): the runs read it from disk"
  fi
  cat "${chunks[@]}" >/dev/null
  echo "Input: $merge_chunks chunks in $dir, $(mb "$input_bytes") MB," \
    "$(awk -v s="$merge_overlap" 'BEGIN {print s * 100}') % of each chunk's features repeating" \
    "the chunk before: $repeats repeats, $raised of them at a higher version"
  echo
  measure "quarvel-cli" "$cli" --output-dir "$out" "${chunks[@]}"
  plain_rate=$(rate_of "$input_bytes" "$best_wall") plain_rss=$best_rss
  plain_cpu_rate=$(rate_of "$input_bytes" "$best_cpu")
  report "quarvel-cli ($merge_chunks files)" "$input_bytes"
  measure "quarvel-cli --merge" "$cli" --merge merged --output-dir "$out" "${chunks[@]}"
  merge_rate=$(rate_of "$input_bytes" "$best_wall") merge_rss=$best_rss
  merge_cpu_rate=$(rate_of "$input_bytes" "$best_cpu")
  dropped=$(sed -n 's/^Duplicate features dropped: //p' <<<"$last_output")
  report "quarvel-cli --merge ($merge_chunks files)" "$input_bytes"
  rm -rf "$out"
  index_output=$("$build/bench/merge_index_memory" 10000000)
  echo "merge_index_memory 10000000 | $(load)"
  sed 's/^/  /' <<<"$index_output"
  index_bytes=$(sed -n 's/^Peak memory of the index: .*, \([0-9.]*\) bytes per feature$/\1/p' \
    <<<"$index_output")
  [[ -n $index_bytes ]] || { echo "merge_index_memory printed no peak" >&2; exit 1; }
  echo
  echo "Targets:"
  awk -v m="$merge_rate" -v p="$plain_rate" -v mc="$merge_cpu_rate" -v pc="$plain_cpu_rate" \
      -v t="$target_merge_share" 'BEGIN {
    ratio = p > 0 ? m / p : 0
    printf "  merge / plain throughput %.2f (%.1f vs %.1f MB/s), target >= %.2f: %s\n", ratio,
           m, p, t, (ratio >= t ? "met" : "MISSED")
    printf "  (by cpu time %.2f: %.1f vs %.1f MB/s)\n", (pc > 0 ? mc / pc : 0), mc, pc }'
  awk -v m="$merge_rss" -v p="$plain_rss" 'BEGIN {
    printf "  peak memory %.1f MB merged, %.1f MB plain\n", m / 1024, p / 1024 }'
  printf "  duplicate features dropped %s, repeats generated %s: %s\n" "${dropped:-?}" "$repeats" \
    "$([[ $dropped == "$repeats" ]] && echo same || echo DIFFERENT)"
  awk -v b="$index_bytes" -v t="$target_index_bytes" 'BEGIN {
    printf "  merge index %.1f bytes per distinct feature at peak (10 million), target <= %d: %s\n",
           b, t, (b <= t ? "met" : "MISSED") }'
  exit 0
fi

file=$data/topo-$size$order.gml
generated "$file" "$size"
input_bytes=$(bytes_of "$file")
cat "$file" >/dev/null  # warm the page cache
echo "Input: $file, $(mb "$input_bytes") MB, $(wc -l <"$file") lines"
echo

if [[ -n $large ]]; then
  free_kb=$(df -Pk "$data" | awk 'NR == 2 {print $4}')
  echo "Disk: $(df -h "$data" | awk 'NR == 2 {print $4 " free on " $6}')"
  big=$data/topo-$large$order.gml
  # The input itself plus outputs of about half its size, with a margin.
  need_kb=$(numfmt --from=si "$large" | awk '{printf "%d", $1 * 1.7 / 1024 + 1048576}')
  if [[ ! -s $big && $free_kb -lt $need_kb ]]; then
    echo "Not enough disk space for a $large file: need $((need_kb / 1048576)) GB" >&2; exit 1
  fi
  generated "$big" "$large"
  big_bytes=$(bytes_of "$big")
  measure "quarvel-cli $size" "$cli" --output-dir "$out" "$file"
  small_rate=$(rate_of "$input_bytes" "$best_wall")
  small_cpu_rate=$(rate_of "$input_bytes" "$best_cpu")
  report "quarvel-cli, $(mb "$input_bytes") MB" "$input_bytes"
  cat "$big" >/dev/null
  repeat=1
  measure "quarvel-cli $large" "$cli" --output-dir "$out" "$big"
  big_rate=$(rate_of "$big_bytes" "$best_wall")
  big_cpu_rate=$(rate_of "$big_bytes" "$best_cpu")
  big_rss=$best_rss
  report "quarvel-cli, $(mb "$big_bytes") MB" "$big_bytes"
  rm -rf "$out"
  echo
  awk -v r="$big_rss" -v t="$target_peak_mb" -v big="$big_rate" -v small="$small_rate" \
      -v bigcpu="$big_cpu_rate" -v smallcpu="$small_cpu_rate" 'BEGIN {
    printf "Peak memory on the large file: %.1f MB (target < %d MB: %s)\n", r / 1024, t,
           r / 1024 < t ? "met" : "MISSED"
    printf "Throughput large / small: %.2f by wall time (%.1f vs %.1f MB/s),", big / small, big, small
    printf " %.2f by cpu time (%.1f vs %.1f MB/s)\n", bigcpu / smallcpu, bigcpu, smallcpu }'
  exit 0
fi

# --- one job, the targets of the engine itself -------------------------------------------
measure "quarvel-cli" "$cli" --output-dir "$out" "$file"
cli_wall=$best_wall cli_rss=$best_rss
cli_rate=$(rate_of "$input_bytes" "$cli_wall")
report "quarvel-cli (1 file, $(nproc) cores)" "$input_bytes"
serial_rate=
if has_jobs; then
  measure "quarvel-cli --jobs 1" "$cli" --output-dir "$out" --jobs 1 "$file"
  serial_rate=$(rate_of "$input_bytes" "$best_wall")
  report "quarvel-cli --jobs 1 (1 file)" "$input_bytes"
fi
measure "wc -l" wc -l "$file"
wc_wall=$best_wall
report "wc -l" "$input_bytes"
measure "cat | cat" bash -c 'cat "$1" | cat >/dev/null' _ "$file"
report "cat FILE | cat > /dev/null" "$input_bytes"
# What the machine's second core gives to two independent computations at once, as a ceiling
# for every two-core figure below (a virtual machine may give much less than twice).
measure "sha256sum" sha256sum "$file"
sha_one=$best_wall
report "sha256sum FILE" "$input_bytes"
measure "sha256sum x2" bash -c 'sha256sum "$1" >/dev/null & sha256sum "$1" >/dev/null & wait' _ "$file"
sha_two=$best_wall
report "sha256sum FILE, two at once" $((2 * input_bytes))
machine_scaling=$(awk -v a="$sha_one" -v b="$sha_two" 'BEGIN {print (b > 0 ? 2 * a / b : 0)}')
# The same for streaming work, bound by memory rather than by the core, as a conversion is
# in good part: it may scale far less than the computation above.
measure "wc -l x2" bash -c 'wc -l "$1" >/dev/null & wc -l "$1" >/dev/null & wait' _ "$file"
report "wc -l FILE, two at once" $((2 * input_bytes))
stream_scaling=$(awk -v a="$wc_wall" -v b="$best_wall" 'BEGIN {print (b > 0 ? 2 * a / b : 0)}')

# --- two files, one job and two jobs ------------------------------------------------------
jobs_ratio=
if has_jobs; then
  pair=("${file%.gml}-a.gml" "${file%.gml}-b.gml")
  ln -f "$file" "${pair[0]}"
  ln -f "$file" "${pair[1]}"
  measure "jobs 1" "$cli" --output-dir "$out" --jobs 1 "${pair[@]}"
  one_wall=$best_wall
  report "quarvel-cli --jobs 1 (2 files)" $((2 * input_bytes))
  measure "jobs 2" "$cli" --output-dir "$out" --jobs 2 "${pair[@]}"
  two_wall=$best_wall
  report "quarvel-cli --jobs 2 (2 files)" $((2 * input_bytes))
  jobs_ratio=$(awk -v a="$one_wall" -v b="$two_wall" 'BEGIN {print (b > 0 ? a / b : 0)}')
else
  echo "(skipped: quarvel-cli has no --jobs option yet)"
fi

# --- gzipped input ------------------------------------------------------------------------
gz_share=
if [[ ! -s $file.gz || $file -nt $file.gz ]]; then gzip -c "$file" >"$file.gz.part" && mv "$file.gz.part" "$file.gz"; fi
cat "$file.gz" >/dev/null
measure "gzip -dc" bash -c 'gzip -dc "$1" >/dev/null' _ "$file.gz"
gzip_wall=$best_wall
report "gzip -dc FILE.gz > /dev/null" "$input_bytes"
if fresh_out && "$cli" --output-dir "$out" "$file.gz" >/dev/null 2>&1 && [[ -s $out/$(basename "${file%.gml}")_ta.mif ]]; then
  measure "quarvel-cli gz" "$cli" --output-dir "$out" "$file.gz"
  report "quarvel-cli FILE.gz" "$input_bytes"
  gz_share=$(awk -v g="$gzip_wall" -v q="$best_wall" 'BEGIN {print (q > 0 ? 100 * g / q : 0)}')
else
  echo "(skipped: quarvel-cli does not read gzipped input yet)"
fi

# --- GDAL ---------------------------------------------------------------------------------
ogr_rate=
if [[ $peers == 1 ]]; then
  # The first open writes the schema (.gfs) beside the input; that is not part of the timing.
  [[ -s ${file%.gml}.gfs ]] || ogrinfo -ro -so "$file" >/dev/null
  ogr_repeat=$repeat; repeat=1
  # MIF has no list columns: without the mapping GDAL drops the layers that have them. GDAL
  # reports its errors on standard error only, so they are looked for there.
  measure "ogr2ogr" bash -c 'rm -rf "$2"; ogr2ogr -f "MapInfo File" -dsco FORMAT=MIF \
      -mapFieldType StringList=String "$2" "$1" 2>"$2.err" && ! grep -q "^ERROR" "$2.err"' \
    _ "$file" "$build/bench-ogr"
  repeat=$ogr_repeat
  ogr_rate=$(rate_of "$input_bytes" "$best_wall")
  report "ogr2ogr -f \"MapInfo File\" (MIF)" "$input_bytes"
  rm -rf "$build/bench-ogr" "$build/bench-ogr.err"
fi
rm -rf "$out"

# --- targets ------------------------------------------------------------------------------
echo
echo "Targets:"
printf "  throughput %.1f MB/s, target >= %d: %s\n" "$cli_rate" $target_mbps \
  "$(verdict "$cli_rate" $target_mbps)"
awk -v r="$cli_rss" -v t=$target_peak_mb 'BEGIN {
  printf "  peak memory %.1f MB, target < %d: %s\n", r / 1024, t, r / 1024 < t ? "met" : "MISSED" }'
awk -v c="$cli_wall" -v w="$wc_wall" 'BEGIN { printf "  quarvel-cli takes %.1f times as long as wc -l\n", c / w }'
if [[ -n $ogr_rate ]]; then
  ratio=$(awk -v a="$cli_rate" -v b="$ogr_rate" 'BEGIN {print (b > 0 ? a / b : 0)}')
  printf "  vs ogr2ogr %.1fx, target >= %dx: %s\n" "$ratio" $target_vs_ogr \
    "$(verdict "$ratio" $target_vs_ogr)"
  if [[ -n $serial_rate ]]; then
    awk -v a="$serial_rate" -v b="$ogr_rate" 'BEGIN {
      printf "  (on one core, --jobs 1: %.1fx ogr2ogr, which runs on one)\n", (b > 0 ? a / b : 0) }'
  fi
fi
if [[ -n $gz_share ]]; then
  printf "  gzipped input at %.0f %% of gzip -dc, target >= %d %%: %s\n" "$gz_share" \
    $target_gz_share "$(verdict "$gz_share" $target_gz_share)"
fi
if [[ -n $jobs_ratio ]]; then
  printf "  2 jobs on 2 files %.2fx one job, target >= %s: %s\n" "$jobs_ratio" $target_jobs \
    "$(verdict "$jobs_ratio" $target_jobs)"
fi
printf "  (the machine itself: two sha256sum at once do %.2fx the work of one, two wc -l %.2fx)\n" \
  "$machine_scaling" "$stream_scaling"
