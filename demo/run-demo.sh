#!/usr/bin/env bash
# Runs the sample medium (demo/medium) on a fresh simulated machine: Vornel.exe is put beside it
# on drive D:, installs silently (/S) and uninstalls silently (/S0), and after each run the demo
# prints what changed: Uninstall entries, driver store, the programs started, the response file
# and the last lines of the debug output.
# usage: demo/run-demo.sh BUILD-DIR [OS-CODE]     (make demo runs it)
set -euo pipefail

if [[ ${1-} == --help || ${1-} == -h ]]; then
  echo "usage: demo/run-demo.sh BUILD-DIR [OS-CODE]     (make demo runs it)"
  echo "Installs (D:\\Vornel.exe /S) and uninstalls (/S0) the sample medium on a fresh simulated machine"
  echo "made by BUILD-DIR's winsim as OS-CODE (default 6100064, 64-bit Windows 7), and shows what changed."
  exit 0
fi

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
[[ -d $build ]] || { echo "demo: no build folder $build: run make first (make demo builds, then runs the demo)" >&2; exit 1; }
build=$(cd "$build" && pwd)
os=${2:-6100064}
winsim=$build/sim/winsim
vornel=$build/app/Vornel
for program in "$winsim" "$vornel"; do
  [[ -x $program ]] || { echo "demo: $program is not built (run make demo)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vornel-demo.XXXXXX")
export WINSIM_MACHINE=$work/machine
# A machine that cannot be made (an OS code winsim does not know) leaves no folder behind.
"$winsim" init "$WINSIM_MACHINE" --os "$os" | sed 's/^made/Machine: made/' || { status=$?; rm -rf "$work"; exit $status; }

# A file of the build placed on the machine: a hard link where possible, else a copy.
place() { mkdir -p "$(dirname "$2")"; ln -f "$1" "$2" 2>/dev/null || cp "$1" "$2"; }
c=$WINSIM_MACHINE/drive_c
d=$WINSIM_MACHINE/drive_d
mkdir -p "$d"
cp -r "$here/medium/." "$d/"
place "$vornel" "$d/Vornel.exe"
for folder in driver encoder; do place "$c/winsim/DPInst.exe" "$d/$folder/DPInst.exe"; done
for folder in tools utilities; do place "$c/winsim/setup.exe" "$d/$folder/setup.exe"; done

# The machine had the product's earlier version, and the TV tuner is plugged in.
cp -r "$here/earlier" "$c/earlier"
place "$c/winsim/DPInst.exe" "$c/earlier/driver/DPInst.exe"
"$winsim" run -- 'msiexec.exe /i "C:\earlier\VornelOld.msi" /quiet' >/dev/null
"$winsim" run -- 'C:\earlier\driver\DPInst.exe /sa /sw /f' >/dev/null
"$winsim" device plug 'USB\VID_1234&PID_5678' --interface tuner >/dev/null
echo "Medium:  D:\\ holds Vornel.exe, Vornel.vnx and $(cd "$d" && ls -d */ | tr -d / | paste -sd, | sed 's/,/, /g')"

uninstall_key='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
# One line per Uninstall entry of both registry views: display name and version.
entries() {
  for view in 32 64; do
    "$winsim" reg dump "$uninstall_key" --view $view 2>/dev/null |
      awk -F'"' '/^"DisplayName"=/ {name=$4} /^"DisplayVersion"=/ {version=$4}
                 /^\[/ {if (name != "") print name (version != "" ? " " version : ""); name=""; version=""}
                 END {if (name != "") print name (version != "" ? " " version : "")}'
  done | sort -u
}
# Windows before XP has no driver store: winsim says so, and the demo shows it once and goes on.
no_store=""
if ! "$winsim" store list >/dev/null 2>"$work/store.err"; then
  grep -q 'has no driver store' "$work/store.err" || { cat "$work/store.err" >&2; exit 1; }
  no_store=1
fi
store() { [[ -n $no_store ]] || "$winsim" store list | sed 's/.*\\\(.*\\.*\)$/\1/' | sort; }
journal_lines() { "$winsim" journal | wc -l; }
# "+ new" and "- gone" lines between two sorted lists.
changes() {
  local out
  out=$(comm -13 "$1" "$2" | sed 's/^/+ /'; comm -23 "$1" "$2" | sed 's/^/- /')
  echo "${out:-no change}"
}
# A label and its lines, the label on the first one.
show() {
  local label=$1
  while IFS= read -r line; do
    printf '  %-17s %s\n' "$label" "$line"
    label=""
  done <<<"$2"
}
files() { (cd "$c" && find . -type f | sort); }
state() { entries >"$work/$1.entries"; store >"$work/$1.store"; files >"$work/$1.files"; }

echo "Before:"
state before
show "Uninstall entries" "$(cat "$work/before.entries")"
show "Driver store" "$(if [[ -n $no_store ]]; then echo "none: this Windows has no driver store"; else cat "$work/before.store"; fi)"

run() {
  local name=$1 line=$2 mark
  mark=$(journal_lines)
  echo
  echo "$name: $line"
  local result
  result=$("$winsim" run -- "$line")
  local previous=$3
  state "$name"
  show "Vornel" "$result"
  show "Uninstall entries" "$(changes "$work/$previous.entries" "$work/$name.entries")"
  [[ -n $no_store ]] || show "Driver store" "$(changes "$work/$previous.store" "$work/$name.store")"
  show "Programs started" "$("$winsim" journal | tail -n +"$((mark + 1))" | sed -n 's/^[^:]*: started: //p')"
  if [[ -f $d/RESULT.TXT ]]; then
    show "Response file" "$(tr -d '\r' <"$d/RESULT.TXT")"
    rm -f "$d/RESULT.TXT"
  fi
  show "Debug output" "$("$winsim" debug | tail -n 3 | sed 's/^\[[^]]*\] //')"
}

run Install 'D:\Vornel.exe /S -F2D:\RESULT.TXT' before
run Uninstall 'D:\Vornel.exe /S0' Install

echo
# What the install added and the uninstall left behind.
left=""
for kind in entries store files; do
  more=$(comm -13 "$work/before.$kind" "$work/Install.$kind" | comm -12 - "$work/Uninstall.$kind")
  [[ -z $more ]] || left+="$more"$'\n'

done
if [[ -z $left ]]; then
  echo "The uninstall left no Uninstall entry, driver-store package or file of the install behind."
else
  echo "The uninstall left behind:"; printf '%s' "$left" | sed 's/^/  /'
fi
echo "The machine stays in $WINSIM_MACHINE (winsim reg dump, winsim store list, winsim journal, winsim debug)."
