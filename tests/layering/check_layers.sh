#!/usr/bin/env bash
# Fails when a file includes one of a layer its own layer does not link.
# The layers and what each links are the ledgerly_layer(...) lines of
# CMakeLists.txt, so the build and this check hold the same graph: a folder
# belongs to the layer of its name (or to the layer naming it in FOLDERS), a
# file named in FILES to that layer. tests/ and bench/ may include anything.
#
# Every include is read, with quotes or angle brackets: one that names a file
# of the tree is checked; one that the tree cannot resolve fails when it is
# written with quotes or starts with a folder of the tree (an angle-bracket
# include of anything else is the system's). An include through a macro
# cannot be checked and fails too. include/ holds only the C header. Only
# abi, batch, cli and the serve program link the Linux platform; no layer links the client builder.
#
# Given a build folder too, the compiler's own record of every header each
# object really read (ninja's deps log, or the .d files of a Makefile build)
# is checked the same way: nothing the compiler opened escapes the check,
# whatever the directive (#include_next, #import, a macro, a path with ..).
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
build=${2:-}
cd "$root" || exit 2
root=$(pwd -P)
if [ -n "$build" ]; then
  build=$(cd "$build" 2>/dev/null && pwd -P) || { echo "no build folder ${2}" >&2; exit 2; }
fi

declare -A folder_layer=() file_layer=() depends=()
while IFS= read -r call; do
  read -r -a words <<<"$call"
  name=${words[0]}
  key=
  folders=() files=() deps=()
  for word in "${words[@]:1}"; do
    case "$word" in
      TARGET | FOLDERS | FILES | EXCLUDE | DEPENDS | LINKS) key=$word ;;
      *)
        case "$key" in
          FOLDERS) folders+=("$word") ;;
          FILES) files+=("$word") ;;
          DEPENDS) deps+=("$word") ;;
        esac
        ;;
    esac
  done
  [ ${#folders[@]} -eq 0 ] && [ ${#files[@]} -eq 0 ] && folders=("$name")
  for f in "${folders[@]}"; do folder_layer[$f]=$name; done
  for f in "${files[@]}"; do file_layer[$f]=$name; done
  depends[$name]=" ${deps[*]} "
done < <(sed -nE 's/^[[:space:]]*ledgerly_layer\(([^)]*)\).*/\1/p' CMakeLists.txt)
if [ ${#depends[@]} -eq 0 ]; then
  echo "CMakeLists.txt declares no layers" >&2
  exit 2
fi
folder_layer[tests]=tests
folder_layer[bench]=bench

status=0
# The Linux platform is for the shared library and the host program to hand
# to a run; the client builder is for tests and benchmarks only.
for layer in "${!depends[@]}"; do
  if [[ ${depends[$layer]} == *" platform "* ]] && [ "$layer" != abi ] && [ "$layer" != batch ] && [ "$layer" != cli ] && [ "$layer" != serve ]; then
    echo "CMakeLists.txt: $layer links the Linux platform, which only abi, batch, cli and the serve program may link" >&2
    status=1
  fi
  if [[ ${depends[$layer]} == *" testing "* ]]; then
    echo "CMakeLists.txt: $layer links the client builder, which only tests and benchmarks may link" >&2
    status=1
  fi
done

# layer: the layer of file $1 of the tree, or empty.
layer_of() {
  local stem=${1%.*}
  layer=${file_layer[$stem]:-${folder_layer[${1%%/*}]:-}}
}

# resolved: the file of the tree (relative to the root) that an include of
# target $3 in form $2 from file $1 names, or empty.
resolve() {
  local file=$1 form=$2 target=$3 candidate
  local candidates=("$target" "include/$target")
  [ "$form" = '"' ] && [ "$file" != "${file%/*}" ] && candidates=("${file%/*}/$target" "${candidates[@]}")
  resolved=
  for candidate in "${candidates[@]}"; do
    if [ -f "$candidate" ]; then
      case "$candidate" in
        *..*) resolved=$(realpath -m --relative-to=. "$candidate") ;;
        *) resolved=$candidate ;;
      esac
      return
    fi
  done
}

# A copy of the tree inside a build folder is no work tree of its own.
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
  list_sources() { git ls-files -co --exclude-standard -- '*.h' '*.hpp' '*.cc' '*.c' | grep -v '^build'; }
else
  list_sources() {
    find . \( -name '.git' -o -name 'build*' \) -prune -o -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cc' -o -name '*.c' \) -print |
      sed 's|^\./||'
  }
fi

include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"]'
while IFS= read -r line; do
  file=${line%%:*}
  rest=${line#*:}
  number=${rest%%:*}
  text=${rest#*:}
  where="$file:$number"
  layer_of "$file"
  from=$layer
  if [ -z "$from" ]; then
    echo "$where: $file belongs to no layer" >&2
    status=1
    continue
  fi
  if ! [[ $text =~ $include_line ]]; then
    echo "$where: an include through a macro cannot be checked: $text" >&2
    status=1
    continue
  fi
  form=${BASH_REMATCH[1]}
  target=${BASH_REMATCH[2]}
  resolve "$file" "$form" "$target"
  if [ -z "$resolved" ]; then
    first=${target%%/*}
    if [ "$form" = '"' ] || { [ "$first" != "$target" ] && [ -d "$first" ]; }; then
      echo "$where: includes $target, which is no file of the tree" >&2
      status=1
    fi
    continue
  fi
  layer_of "$resolved"
  to=$layer
  if [ -z "$to" ]; then
    echo "$where: includes $resolved, which belongs to no layer" >&2
    status=1
  elif [ "$to" != "$from" ] && [ "$from" != tests ] && [ "$from" != bench ] && [[ ${depends[$from]} != *" $to "* ]]; then
    echo "$where: $from includes $resolved of $to, a layer it does not link" >&2
    status=1
  fi
done < <(list_sources | xargs grep -H -n -E '^[[:space:]]*#[[:space:]]*include([^_a-zA-Z0-9]|$)' 2>/dev/null)
# compiled_dependencies: "SOURCE DEPENDENCY" lines, both relative to the
# root, for every file of the tree (outside build folders) each object of
# the build read, as the compiler recorded it.
compiled_dependencies() {
  {
    if [ -f "$build/build.ninja" ]; then
      (cd "$build" && ninja -t deps)
    else
      # Make-style: "object: source header \" continued over lines.
      find "$build" -name '*.o.d' -exec cat {} + | sed -e 's/\\$//' -e 's/^[^ ]*\.o:/@/'
    fi
  } | awk -v root="$root" -v build="$build" '
    function normal(p,    n, parts, out, i, k) {
      if (p !~ /^\//) p = build "/" p
      n = split(p, parts, "/")
      k = 0
      for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") { if (k > 0) k--; continue }
        out[++k] = parts[i]
      }
      p = ""
      for (i = 1; i <= k; i++) p = p "/" out[i]
      return p
    }
    function take(p) {
      p = normal(p)
      if (index(p, root "/") != 1) return
      p = substr(p, length(root) + 2)
      if (p ~ /^build/) return
      if (source == "") { source = p; return }
      print source " " p
    }
    /^[^ \t].*: #deps / { source = ""; next }           # ninja: a new object
    /^@/ { source = ""; sub(/^@/, ""); }                 # make: a new object
    { for (i = 1; i <= NF; i++) take($i) }
  ' | sort -u
}

# reachable[layer]: every layer below it through its links, for the headers
# a header of a linked layer brings along.
declare -A reachable=()
for layer in "${!depends[@]}"; do
  todo=(${depends[$layer]})
  found=" "
  while [ ${#todo[@]} -gt 0 ]; do
    next=${todo[0]}
    todo=("${todo[@]:1}")
    [[ $found == *" $next "* ]] && continue
    found+="$next "
    todo+=(${depends[$next]:-})
  done
  reachable[$layer]=$found
done

if [ -n "$build" ]; then
  seen=0
  while read -r source dependency; do
    seen=1
    [ -f "$dependency" ] || continue  # recorded before the file went
    layer_of "$source"
    from=$layer
    case "$source" in cmake/* | tests/* | bench/*) continue ;; esac
    [ -n "$from" ] || continue
    layer_of "$dependency"
    to=$layer
    if [ -z "$to" ]; then
      echo "$source: the compiler read $dependency, which belongs to no layer" >&2
      status=1
    elif [ "$to" != "$from" ] && [[ ${reachable[$from]} != *" $to "* ]]; then
      echo "$source: the compiler read $dependency of $to, a layer $from does not reach" >&2
      status=1
    fi
  done < <(compiled_dependencies)
  if [ $seen -eq 0 ]; then
    echo "$build: no compiler dependency records (build the tree first)" >&2
    status=1
  fi
fi

for f in include/*; do
  [ "$f" = include/qlrpt1.h ] || { echo "$f: include/ holds only the C header" >&2; status=1; }
done
[ $status -eq 0 ] && echo "layers include only what they link"
exit $status
