#!/usr/bin/env bash
# Compares Brevinor's hashing road (brevinor-bench) with the bare Crypto++ loop
# (cryptopp-bare) and with rhash, openssl dgst, sha256sum and botan hash on the
# same file, in the same run. Every tool runs once per algorithm and round, the
# order of the tools turning from round to round. A time counts less the tool's
# start-up (its best time on an empty file), so that a tool that loads a large
# library first is not held back by it. Speeds are the median of the rounds;
# a ratio is the median of the ratios within each round, so that a busy
# machine slows both sides of a ratio alike. The file is read once first so
# that every run finds it in the page cache.
#
#   bench/compare.sh [-r ROUNDS] [-c] [-a NAME]... FILE
#
# -c times each run by the processor time it used (user + system, so the
# kernel's copies of the file count too) instead of the wall clock: on a
# machine that other processes keep busy, waiting for a processor then no
# longer counts as the tool's time.
#
# Build first (brevinor-bench and cryptopp-bare, in $BREVINOR_BUILD_DIR, default
# build/; brevinor-gui-bench too, when it is built, for the main window's road).
# The ratios are speed ratios, Brevinor's speed over the other's: above 1
# Brevinor is faster. A "~" marks a tool that computes a near relative of the
# algorithm (FIPS SHA-3 beside the Keccak submission): speed only, no digest check.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${BREVINOR_BUILD_DIR:-$here/../build}
[[ $build = /* ]] || build=$PWD/$build
rounds=3
only=()
clock=wall
while getopts "r:a:ch" opt; do
  case $opt in
    r) rounds=$OPTARG ;;
    c) clock=cpu ;;
    a) only+=("$OPTARG") ;;
    *) sed -n '2,23p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[[ $# -eq 1 ]] || { sed -n '2,23p' "$0"; exit 2; }
file=$1
[[ -r $file ]] || { echo "cannot read $file" >&2; exit 1; }
ours=$build/bench/brevinor-bench
bare=$build/bench/cryptopp-bare
gui=$build/bench/brevinor-gui-bench
for exe in "$ours" "$bare"; do
  [[ -x $exe ]] || { echo "missing $exe: build the targets brevinor-bench and cryptopp-bare" >&2; exit 1; }
done

# name | rhash option | openssl digest | botan algorithm | sha256sum ("-": none; "~": relative only)
table=(
  "SHA1|sha1|sha1|SHA-1|-"
  "SHA-224|sha224|sha224|SHA-224|-"
  "SHA-256|sha256|sha256|SHA-256|sha256sum"
  "SHA-384|sha384|sha384|SHA-384|-"
  "SHA-512|sha512|sha512|SHA-512|-"
  "SHA3-224|~sha3-224|~sha3-224|Keccak-1600(224)|-"
  "SHA3-256|~sha3-256|~sha3-256|Keccak-1600(256)|-"
  "SHA3-384|~sha3-384|~sha3-384|Keccak-1600(384)|-"
  "SHA3-512|~sha3-512|~sha3-512|Keccak-1600(512)|-"
  "Tiger-192|tiger|-|Tiger|-"
  "Whirlpool|whirlpool|whirlpool|Whirlpool|-"
  "RIPEMD-128|-|-|-|-"
  "RIPEMD-160|ripemd160|ripemd160|RIPEMD-160|-"
  "RIPEMD-256|-|-|-|-"
  "RIPEMD-320|-|-|-|-"
  "Skein256-224|-|-|~Skein-512(224)|-"
  "Skein256-256|-|-|~Skein-512(256)|-"
  "Skein512-224|-|-|Skein-512(224)|-"
  "Skein512-256|-|-|Skein-512(256)|-"
  "Skein512-384|-|-|Skein-512(384)|-"
  "Skein512-512|-|-|Skein-512(512)|-"
  "Skein1024-224|-|-|~Skein-512(224)|-"
  "Skein1024-256|-|-|~Skein-512(256)|-"
  "Skein1024-384|-|-|~Skein-512(384)|-"
  "Skein1024-512|-|-|~Skein-512(512)|-"
  "Skein1024-1024|-|-|~Skein-512(512)|-"
  "MD2|-|-|-|-"
  "MD4|md4|md4|MD4|-"
  "MD5|md5|md5|MD5|-"
  "Panama|-|-|-|-"
  "Adler32|-|-|Adler32|-"
  "CRC32|crc32|-|CRC32|-"
)
cryptopp_family=" SHA1 SHA-224 SHA-256 SHA-384 SHA-512 SHA3-224 SHA3-256 SHA3-384 SHA3-512 Tiger-192 Whirlpool"
cryptopp_family+=" RIPEMD-128 RIPEMD-160 RIPEMD-256 RIPEMD-320 MD2 MD4 MD5 Panama Adler32 CRC32 "

have() { command -v "$1" >/dev/null 2>&1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The command of one tool for one algorithm, or nothing when the tool lacks it.
command_for() {
  local tool=$1 name=$2 rh=$3 os=$4 bo=$5 s2=$6
  case $tool in
    brevinor) echo "$ours --alg $name" ;;
    gui) [[ -x $gui ]] && echo "$gui --alg $name" ;;
    bare) [[ $cryptopp_family == *" $name "* ]] && echo "$bare --alg $name" ;;
    rhash) [[ $rh != - ]] && have rhash && echo "rhash --simple --${rh#\~}" ;;
    openssl) [[ $os != - ]] && have openssl && echo "openssl dgst -provider default -provider legacy -${os#\~}" ;;
    botan) [[ $bo != - ]] && have botan && echo "botan hash --algo=${bo#\~}" ;;
    sha256sum) [[ $s2 != - ]] && have sha256sum && echo "sha256sum" ;;
  esac
  return 0
}

# The digest a tool printed, upper case. Brevinor's lines end in HEX BYTES
# SECONDS MIBPS after a name that may hold blanks ("SHA3-256 (Keccak)").
digest_of() {
  local tool=$1 out=$2
  case $tool in
    openssl) awk '{print toupper($NF); exit}' "$out" ;;
    brevinor | bare | gui) awk '{print toupper($(NF - 3)); exit}' "$out" ;;
    *) awk '{print toupper($1); exit}' "$out" ;;
  esac
}

# Sets now to the clock in seconds: the wall clock, or (-c) the processor
# time used so far by the finished children of this shell, which bash's times
# prints as its second line ("0m1.234s 0m0.056s": user, system). Not called
# in a subshell, whose times would be its own.
clock_now() {
  if [[ $clock == wall ]]; then
    now=$EPOCHREALTIME
  else
    times >"$tmp/times"
    now=$(awk 'NR == 2 {
      n = split($1 " " $2, f, /[ms ]+/); t = 0
      for (i = 1; i < n; i += 2) t += f[i] * 60 + f[i + 1]
      printf "%.6f", t }' "$tmp/times")
  fi
}

# Runs a command on a file. The time goes into the key's list, or, for a
# start-up key (ending in "|empty"), replaces the best so far.
timed() {
  local key=$1 start end t now
  shift
  clock_now
  start=$now
  if ! "$@" >"$tmp/out" 2>"$tmp/err"; then
    echo "failed: $* ($(head -c 200 "$tmp/err"))" >&2
    return 1
  fi
  clock_now
  end=$now
  t=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", e - s }')
  if [[ $key != *"|empty" ]]; then
    times[$key]+="$t "
    # Brevinor's two benchmarks also time their own road, start-up and teardown left out.
    if [[ $key == *"|brevinor" || $key == *"|gui" ]]; then
      own[$key]+="$(awk '{print $(NF - 1); exit}' "$tmp/out") "
    fi
  elif [[ -z ${best[$key]:-} ]] || awk -v a="$t" -v b="${best[$key]}" 'BEGIN { exit !(a < b) }'; then
    best[$key]=$t
  fi
}

# mawk has no sort: the median of a[1..n] by insertion sort.
awk_median='function median(a, n,   i, j, x) {
  for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j >= 1 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
  return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}'

# Median MiB/s of a tool's rounds, start-up taken off.
median_mibps() {
  awk -v list="${times["$1"]}" -v e="${best["$1|empty"]:-0}" -v b="$bytes" "$awk_median"'
    BEGIN {
      n = split(list, t, " ")
      for (i = 1; i <= n; i++) { x = t[i] - e; s[i] = b / 1048576 / (x > 0.000001 ? x : 0.000001) }
      printf "%.1f", median(s, n)
    }'
}

# Median over the rounds of Brevinor's speed over the tool's, start-up taken off.
median_ratio() {
  awk -v ours="${times["$1|brevinor"]}" -v oe="${best["$1|brevinor|empty"]:-0}" \
      -v other="${times["$1|$2"]}" -v te="${best["$1|$2|empty"]:-0}" "$awk_median"'
    BEGIN {
      n = split(ours, o, " "); m = split(other, t, " "); if (m < n) n = m
      for (i = 1; i <= n; i++) {
        a = o[i] - oe; c = t[i] - te
        r[i] = (c > 0.000001 ? c : 0.000001) / (a > 0.000001 ? a : 0.000001)
      }
      printf "%.2f", median(r, n)
    }'
}

# The main window's road against brevinor-bench's, each by its own timing:
# median MiB/s of the window, and the median ratio of the rounds.
own_mibps_ratio() {
  awk -v ours="${own["$1|brevinor"]}" -v gui="${own["$1|gui"]}" -v b="$bytes" "$awk_median"'
    BEGIN {
      n = split(ours, o, " "); m = split(gui, g, " "); if (m < n) n = m
      for (i = 1; i <= n; i++) {
        s[i] = b / 1048576 / (g[i] > 0.000001 ? g[i] : 0.000001)
        r[i] = (g[i] > 0.000001 ? g[i] : 0.000001) / (o[i] > 0.000001 ? o[i] : 0.000001)
      }
      printf "%.1f %.2f", median(s, n), median(r, n)
    }'
}

tools=(brevinor gui bare rhash openssl sha256sum botan)
declare -A best times digest own
bytes=$(stat -c %s "$file")
: >"$tmp/empty"
cat "$file" >/dev/null

for ((round = 0; round < rounds; round++)); do
  for row in "${table[@]}"; do
    IFS='|' read -r name rh os bo s2 <<<"$row"
    if ((${#only[@]})) && [[ " ${only[*]} " != *" $name "* ]]; then continue; fi
    for ((k = 0; k < ${#tools[@]}; k++)); do
      tool=${tools[(k + round) % ${#tools[@]}]}
      cmd=$(command_for "$tool" "$name" "$rh" "$os" "$bo" "$s2")
      [[ -n $cmd ]] || continue
      timed "$name|$tool|empty" $cmd "$tmp/empty" || continue
      timed "$name|$tool" $cmd "$file" || continue
      digest["$name|$tool"]=$(digest_of "$tool" "$tmp/out")
    done
  done
done

printf "file: %s (%s bytes), median of %s rounds less start-up, %s time, MiB/s (speed ratio Brevinor / tool)
" \
  "$file" "$bytes" "$rounds" "$([[ $clock == wall ]] && echo wall-clock || echo processor)"
printf "%-15s %9s  %-18s %-18s %-18s %-18s %-18s %-18s
" algorithm brevinor "main window" "bare Crypto++" rhash \
  openssl sha256sum botan
shortfalls=()
for row in "${table[@]}"; do
  IFS='|' read -r name rh os bo s2 <<<"$row"
  [[ -n ${times["$name|brevinor"]:-} ]] || continue
  line=$(printf "%-15s %9s " "$name" "$(median_mibps "$name|brevinor")")
  for tool in gui bare rhash openssl sha256sum botan; do
    if [[ -z ${times["$name|$tool"]:-} ]]; then
      line+=$(printf " %-18s" "-")
      continue
    fi
    mark=""
    case $tool in
      rhash) [[ $rh == ~* ]] && mark="~" ;;
      openssl) [[ $os == ~* ]] && mark="~" ;;
      botan) [[ $bo == ~* ]] && mark="~" ;;
    esac
    if [[ -z $mark && ${digest["$name|$tool"]} != "${digest["$name|brevinor"]}" ]]; then
      mark="!"
    fi
    if [[ $tool == gui ]]; then
      read -r speed r <<<"$(own_mibps_ratio "$name")"
      line+=$(printf " %-18s" "$mark$speed ($r)")
    else
      r=$(median_ratio "$name" "$tool")
      line+=$(printf " %-18s" "$mark$(median_mibps "$name|$tool") ($r)")
    fi
    if [[ $tool == bare ]] && awk -v r="$r" 'BEGIN { exit !(r < 0.90) }'; then
      shortfalls+=("$name road/bare $r")
    fi
    if [[ $tool == gui ]] && awk -v r="$r" 'BEGIN { exit !(r > 1.03) }'; then
      shortfalls+=("$name brevinor-bench/main window $r")
    fi
  done
  echo "$line"
done
echo
echo "goals: every Crypto++ algorithm >= 0.90 of the bare loop; Skein512-512 >= 1.40 x botan Skein-512(512);"
echo "       the main window's road within 3 % of brevinor-bench (ratio <= 1.03; both by their own timing,"
echo "       from the start request to the shown result, start-up and teardown left out)"
if ((${#shortfalls[@]})); then
  printf "  short of its goal: %s\n" "${shortfalls[@]}"
else
  echo "  no algorithm below its goal"
fi
if [[ -n ${times["Skein512-512|brevinor"]:-} && -n ${times["Skein512-512|botan"]:-} ]]; then
  echo "  Skein512-512 / botan Skein-512(512): $(median_ratio Skein512-512 botan)"
fi
echo "  \"!\" marks a digest that differs from Brevinor's"
