#!/usr/bin/env bash
# The preview of a distribution medium for its author: the wizard walked under Wine in English
# and in the second language of the medium's [Language] list, a screenshot of every window of
# each walk, and what each install left in its Wine prefix, as one HTML page.
#
#   tools/preview-medium.sh [--setup EXE] [--driver EXE] [--prefix-dump EXE] [--work DIR]
#                           [--keep] MEDIUM_DIR OUT_DIR
#
# The walk is made from the medium's Setup.ini: the language chosen in the language dialog,
# Next through every page with its defaults, Install, the installing page, the completion page
# and Finish (with its launch of the program, or its restart, which is recorded and not
# performed). Each walk runs in a fresh Wine prefix of its own, a copy of the template
# $SETUP_WINE_TEMPLATE (default build/wine-templates/win32/prefix, made on first use), through
# tools/run-scenario-wine.sh; the two walks run side by side. Each prefix is dumped with
# prefix-dump before and after its walk, and the page lists the changes.
#
# OUT_DIR is made afresh and holds index.html with the pictures beside it (one folder per
# walk), the walks' scenarios, transcripts and dumps; it needs nothing else to be opened.
# Setup.exe is --setup, else the medium's own, else the Windows build's; wizard-driver.exe
# and prefix-dump default to build/win32 and build/native. The work folder (default: a new
# folder in build/) holds the prefixes and is removed at the end unless --keep is given.
# Exits 0 when every walk passed, 1 when one failed (the page then shows what was reached,
# the picture of the failure and the transcript), 2 on wrong usage.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
setup_exe=${SETUP_EXE:-}
driver_exe=${WIZARD_DRIVER:-$top/build/win32/tools/wizard-driver/wizard-driver.exe}
prefix_dump=${SETUP_PREFIX_DUMP:-$top/build/native/tools/prefix-dump/prefix-dump}
work=
keep=0
usage() {
  echo "usage: preview-medium.sh [--setup EXE] [--driver EXE] [--prefix-dump EXE] [--work DIR] [--keep] MEDIUM_DIR OUT_DIR" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case $1 in
    --setup) setup_exe=$2; shift 2 ;;
    --driver) driver_exe=$2; shift 2 ;;
    --prefix-dump) prefix_dump=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --*) usage ;;
    *) break ;;
  esac
done
[ $# = 2 ] || usage
medium=$(realpath "$1")
out=$(realpath -m "$2")
[ -f "$medium/Setup.ini" ] || { echo "preview-medium.sh: no Setup.ini in $medium" >&2; exit 2; }
if [ -z "$setup_exe" ]; then
  setup_exe=$top/build/win32/src/Setup.exe
  [ -f "$medium/Setup.exe" ] && setup_exe=$medium/Setup.exe
fi
for f in "$setup_exe" "$driver_exe" "$prefix_dump"; do
  [ -f "$f" ] || { echo "preview-medium.sh: $f not found" >&2; exit 2; }
done
setup_exe=$(realpath "$setup_exe")
driver_exe=$(realpath "$driver_exe")
prefix_dump=$(realpath "$prefix_dump")
case $out/ in "$medium"/*) echo "preview-medium.sh: OUT_DIR must not lie in the medium" >&2; exit 2 ;; esac

say() { echo "preview-medium: $*"; }

# --- The medium's Setup.ini, read as the setup reads it: the first section of a name and the
# first key of a name in it, in any case, blanks around the value and quotes around it dropped.
ini=$(tr -d '\r' <"$medium/Setup.ini")
ini_value() {
  awk -v want_section="$1" -v want_key="$2" '
    BEGIN { want_section = tolower(want_section); want_key = tolower(want_key) }
    /^[ \t]*\[/ {
      name = $0; sub(/^[ \t]*\[/, "", name); sub(/\].*$/, "", name)
      name = tolower(name)
      if (inside) exit
      if (name == want_section && !seen[name]) inside = 1
      seen[name] = 1
      next
    }
    inside {
      at = index($0, "="); if (at == 0) next
      key = substr($0, 1, at - 1); gsub(/^[ \t]+|[ \t]+$/, "", key)
      if (tolower(key) != want_key) next
      value = substr($0, at + 1); gsub(/^[ \t]+|[ \t]+$/, "", value)
      if (length(value) >= 2 && ((value ~ /^".*"$/) || (value ~ /^'\''.*'\''$/)))
        value = substr(value, 2, length(value) - 2)
      print value; exit
    }' <<<"$ini"
}
# A number as the setup reads one: its leading digits, with a sign; anything else is 0.
ini_number() {
  local text
  text=$(ini_value "$1" "$2")
  if [[ $text =~ ^([+-]?)([0-9]{1,9}) ]]; then
    echo "${BASH_REMATCH[1]#+}$((10#${BASH_REMATCH[2]}))"
  else
    echo 0
  fi
}
# Text of the medium as UTF-8 for the page (a Setup.ini in another code page is shown as
# Windows-1252).
as_utf8() {
  if printf '%s' "$1" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
    printf '%s' "$1"
  else
    printf '%s' "$1" | iconv -f CP1252 -t UTF-8 2>/dev/null || printf '%s' "$1" | tr -cd '\40-\176'
  fi
}

version=$(ini_value Software Version)
oem_type=$(ini_number OEM Type)
oem_update=$(ini_number OEM Update)
icon_count=$(ini_number Icon Number)
programmer_type=$(ini_number Programmer Type)
dest=$(ini_value Dir Dest)
exec_file=$(ini_value Exec ExecFile)
language_count=$(ini_number Language Number)
[ "$language_count" -ge 0 ] || language_count=0

# The walks: the first item of the language dialog, and the second when the list has one.
walk_dirs=(walk1)
first_name=English
[ "$language_count" -lt 1 ] || first_name=$(as_utf8 "$(ini_value Language Descrip1)")
walk_names=("${first_name:-English}")
if [ "$language_count" -ge 2 ]; then
  walk_dirs+=(walk2)
  second_name=$(as_utf8 "$(ini_value Language Descrip2)")
  walk_names+=("${second_name:-the second language}")
fi

# The pages the wizard shows for this medium (a Wine prefix is of the NT family): no licence
# page in OEM mode, the launch page when [Programmer] Type is not 0, else the restart page.
pages=(135)
[ "$oem_type" != 0 ] || pages+=(136)
pages+=(137 139 140)
if [ "$programmer_type" != 0 ]; then finish=130; else finish=146; fi

# The scenario of walk N (0 or 1): the language chosen, Next on each page with its defaults,
# Install, the installing page left to end by itself, then Finish as it stands.
make_scenario() {
  local index=$1 page
  echo "# The preview walk of the medium, language item $index."
  echo "window 131"
  [ "$index" = 0 ] || echo "select 1001 $index"
  echo "click 1"
  echo "# The preparing dialog (133) is not waited for: a small medium's is gone at once."
  for page in "${pages[@]}"; do
    echo "window $page"
    echo "click 12324"
  done
  echo "window 141"
  echo "window $finish"
  echo "click 12324"
  if [ "$finish" = 146 ]; then
    # Restart now is the default; the driver records the restart instead of performing it.
    echo 'message "Please close all processes to avoid losing data." ok'
    echo "end"
  else
    echo "end"
    # Types 1 to 3 start the program (the launch box is ticked by default); the setup reads
    # [Exec] ExecFile into 50 bytes for it.
    if [ "$programmer_type" -ge 1 ] && [ "$programmer_type" -le 3 ] && [ -n "$exec_file" ]; then
      local program="${dest}\\${exec_file:0:49}"
      program=${program//\\/\\\\}
      program=${program//\"/\\\"}
      echo "launched \"$program\""
    fi
  fi
}

# The short name of a window by its template.
window_name() {
  case $1 in
    131) echo "Language dialog" ;;
    133) echo "Preparing dialog" ;;
    135) echo "Welcome page" ;;
    136) echo "Licence page" ;;
    137) echo "Destination page" ;;
    139) echo "Tasks page" ;;
    140) echo "Summary page (ready to install)" ;;
    141) echo "Installing page" ;;
    130) echo "Completion page (launch)" ;;
    146) echo "Completion page (restart)" ;;
    100) echo "About box" ;;
    message) echo "Message box" ;;
    browse) echo "Folder dialog" ;;
    failed) echo "The screen when a line failed" ;;
    *) echo "Window $1" ;;
  esac
}

# --- The walks.
rm -rf "$out"
mkdir -p "$out"
if [ -z "$work" ]; then
  mkdir -p "$top/build"
  work=$(mktemp -d "$top/build/preview.XXXXXX")
else
  work=$(realpath -m "$work")
  rm -rf "$work"
  mkdir -p "$work"
fi
export SETUP_WINE_TEMPLATE=${SETUP_WINE_TEMPLATE:-$top/build/wine-templates/win32/prefix}
# No menu entries of the host for the links the setup makes.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=};winemenubuilder.exe=d"
export WINEDEBUG=${WINEDEBUG:--all}

stop_servers() {
  local dir
  for dir in "${walk_dirs[@]}"; do
    [ -d "$work/$dir/prefix" ] && WINEPREFIX=$work/$dir/prefix wineserver -k 2>/dev/null || true
  done
}
finish_work() {
  stop_servers
  if [ $keep = 0 ]; then rm -rf "$work"; else say "the prefixes are kept in $work"; fi
}
trap finish_work EXIT

# walk INDEX DIR: the walk in a prefix of its own; its files go to $out/DIR* and $work/DIR.
walk() {
  local index=$1 dir=$2 status=0 first last
  local scratch=$work/$dir shots=$out/$dir
  mkdir -p "$scratch" "$shots"
  make_scenario "$index" >"$out/$dir.scn"
  export SETUP_WINEPREFIX=$scratch/prefix
  (
    . "$top/tools/wine-env.sh"
    wine_env_prefix
  )
  "$prefix_dump" state "$SETUP_WINEPREFIX" >"$scratch/before.dump"
  first=$(date -u -d "@$(($(date +%s) - 2))" +%FT%TZ)
  bash "$top/tools/run-scenario-wine.sh" --setup "$setup_exe" --driver "$driver_exe" \
    --shots "$shots" --events "$scratch/events.log" "$out/$dir.scn" "$medium" \
    >"$scratch/runner.out" 2>&1 || status=$?
  last=$(date -u -d "@$(($(date +%s) + 2))" +%FT%TZ)
  # The registry files are current once the prefix's server has ended.
  WINEPREFIX=$SETUP_WINEPREFIX wineserver -w 2>/dev/null || true
  tr -d '\r' <"$scratch/runner.out" | grep -v '^screenshots: ' >"$out/$dir.transcript" || true
  # Each picture cut to the windows on the desktop: a border of the desktop's colour (the
  # bottom right corner's) is added, then everything of that colour around them is trimmed.
  local png colour
  for png in "$shots"/*.png; do
    [ -e "$png" ] || continue
    colour=$(convert "$png" -gravity SouthEast -crop 1x1+0+0 +repage -format '%[pixel:p{0,0}]' info: 2>/dev/null) || continue
    convert "$png" -bordercolor "$colour" -border 1 -trim +repage "$png.tmp.png" 2>/dev/null &&
      mv "$png.tmp.png" "$png" || rm -f "$png.tmp.png"
  done
  touch "$scratch/events.log"
  if "$prefix_dump" state "$SETUP_WINEPREFIX" --events "$scratch/events.log" >"$scratch/after.dump"; then
    # Wine's own start of the prefix drops the NetworkCards key, whatever the program.
    "$prefix_dump" changes "$scratch/before.dump" "$scratch/after.dump" --run "$first" "$last" \
      >"$scratch/changes.dump" || status=1
    grep -v '^-key   HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards$' \
      "$scratch/changes.dump" >"$out/$dir.dump" || true
  else
    status=1
  fi
  return $status
}

pids=()
for i in "${!walk_dirs[@]}"; do
  say "walking the wizard in ${walk_names[$i]}"
  walk "$i" "${walk_dirs[$i]}" &
  pids+=($!)
done
statuses=()
overall=0
for i in "${!pids[@]}"; do
  s=0
  wait "${pids[$i]}" || s=$?
  statuses+=("$s")
  if [ "$s" = 0 ]; then
    say "walk $((i + 1)) (${walk_names[$i]}) passed"
  else
    overall=1
    say "walk $((i + 1)) (${walk_names[$i]}) FAILED; its transcript:"
    sed 's/^/  /' "$out/${walk_dirs[$i]}.transcript" >&2 || true
  fi
done

# --- The page.
esc() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/"/\&quot;/g'; }
h() { printf '%s' "$1" | esc; }
# A window's title: the transcript's title of the window of that template, or of the wizard
# frame that showed that page.
shot_title() {
  awk -v id="$2" '
    $1 == "window" {
      line = $0; sub(/^window [0-9]+ /, "", line); sub(/ page [0-9]+$/, "", line)
      if (line ~ /^".*"$/) line = substr(line, 2, length(line) - 2)
      frame = line
      if ($2 == id || ($(NF - 1) == "page" && $NF == id)) { print line; exit }
    }
    $1 == "page" && $2 == id { print frame; exit }' "$1" | iconv -f UTF-8 -t UTF-8 -c
}
# A dump's changes as tables: files and folders, links, registry, events.
dump_tables() {
  awk '
    function esc(s) { gsub(/&/, "\\&amp;", s); gsub(/</, "\\&lt;", s); gsub(/>/, "\\&gt;", s); gsub(/"/, "\\&quot;", s); return s }
    function cut(s, mark,    at) { at = index(s, mark); return at ? substr(s, 1, at - 1) : s }
    function after(s, mark,    at) { at = index(s, mark); return at ? substr(s, at + length(mark)) : "" }
    function field(s, name) { return cut(after(s, " " name "="), " ") }
    function row(sign) { return "<tr class=\"" (sign == "+" ? "added" : "removed") "\"><td>" (sign == "+" ? "+" : "&minus;") "</td>" }
    /^\[files\]$/ { section = "files"; next }
    /^\[registry\]$/ { section = "registry"; next }
    /^\[events\]$/ { section = "events"; next }
    {
      sign = substr($0, 1, 1); line = substr($0, 2)
      if (section == "files" && line ~ /^dir  /) {
        files[++nf] = row(sign) "<td>folder</td><td>" esc(substr(line, 6)) "</td><td></td><td></td><td></td></tr>"
      } else if (section == "files" && line ~ /^file /) {
        rest = substr(line, 6); path = cut(rest, " size="); tail = " size=" after(rest, " size=")
        hash = field(tail, "sha256")
        files[++nf] = row(sign) "<td>file</td><td>" esc(path) "</td><td class=\"number\">" esc(field(tail, "size")) "</td><td>" esc(field(tail, "time")) "</td><td><code title=\"" esc(hash) "\">" esc(substr(hash, 1, 12)) "</code> " esc(field(tail, "attributes")) "</td></tr>"
      } else if (section == "files" && line ~ /^link /) {
        rest = substr(line, 6)
        if (index(rest, " target=")) { path = cut(rest, " target="); fields = "target=" after(rest, " target=") }
        else { path = cut(rest, " unreadable:"); fields = "unreadable:" after(rest, " unreadable:") }
        links[++nl] = row(sign) "<td>" esc(path) "</td><td>" esc(fields) "</td></tr>"
      } else if (section == "files") {
        files[++nf] = row(sign) "<td colspan=\"5\">" esc(line) "</td></tr>"
      } else if (section == "registry" && line ~ /^key   /) {
        keys[++nk] = row(sign) "<td>" esc(substr(line, 7)) "</td><td></td><td></td></tr>"
      } else if (section == "registry" && line ~ /^value /) {
        rest = substr(line, 7); at = index(rest, " \""); at2 = index(rest, " @ ")
        if (at2 && (!at || at2 < at)) {
          key = substr(rest, 1, at2 - 1); name = "(default)"; data = substr(rest, at2 + 3)
        } else {
          key = substr(rest, 1, at - 1); quoted = substr(rest, at + 2); name = ""
          # The name ends at the first quote that is not escaped.
          for (i = 1; i <= length(quoted); i++) {
            c = substr(quoted, i, 1)
            if (c == "\\") { name = name substr(quoted, i, 2); i++; continue }
            if (c == "\"") break
            name = name c
          }
          data = substr(quoted, i + 2)
        }
        keys[++nk] = row(sign) "<td>" esc(key) "</td><td>" esc(name) "</td><td>" esc(data) "</td></tr>"
      } else if (section == "registry") {
        keys[++nk] = row(sign) "<td colspan=\"3\">" esc(line) "</td></tr>"
      } else if (section == "events") {
        events[++ne] = "<li>" esc(line) "</li>"
      }
    }
    END {
      print "<h4>Files and folders</h4>"
      if (nf) { print "<table class=\"files\"><tr><th></th><th>Kind</th><th>Path</th><th>Size</th><th>Last written (UTC)</th><th>SHA-256, attributes</th></tr>"; for (i = 1; i <= nf; i++) print files[i]; print "</table>" } else print "<p>None.</p>"
      print "<h4>Links</h4>"
      if (nl) { print "<table class=\"links\"><tr><th></th><th>Link</th><th>Fields</th></tr>"; for (i = 1; i <= nl; i++) print links[i]; print "</table>" } else print "<p>None.</p>"
      print "<h4>Registry</h4>"
      if (nk) { print "<table class=\"registry\"><tr><th></th><th>Key</th><th>Value</th><th>Type and data</th></tr>"; for (i = 1; i <= nk; i++) print keys[i]; print "</table>" } else print "<p>None.</p>"
      print "<h4>Calls that leave no file (shell, INF, privilege, restart)</h4>"
      if (ne) { print "<ul class=\"events\">"; for (i = 1; i <= ne; i++) print events[i]; print "</ul>" } else print "<p>None.</p>"
    }' "$1"
}

title_text=${version:-$(basename "$medium")}
{
  cat <<EOF
<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Preview of the medium $(h "$(as_utf8 "$title_text")")</title>
<style>
body { font-family: sans-serif; margin: 1.5em; color: #111; }
h1 { font-size: 1.5em; } h2 { margin-top: 2em; border-bottom: 1px solid #999; } h4 { margin-bottom: 0.3em; }
dl.facts { display: grid; grid-template-columns: max-content auto; gap: 0.2em 1em; }
dl.facts dt { font-weight: bold; } dl.facts dd { margin: 0; }
ol.shots { list-style: none; padding: 0; }
ol.shots li { margin: 0 0 1.5em 0; }
figure { margin: 0; } figcaption { margin: 0.3em 0; }
figure img { max-width: 100%; border: 1px solid #888; }
figure.missing figcaption::after { content: " (the picture does not show)"; color: #b00; font-weight: bold; }
.id { font-family: monospace; background: #eee; padding: 0 0.3em; }
table { border-collapse: collapse; font-size: 0.85em; margin-bottom: 1em; }
td, th { border: 1px solid #bbb; padding: 0.15em 0.4em; text-align: left; vertical-align: top; }
td.number { text-align: right; }
tr.removed { color: #a00; text-decoration: line-through; }
.failed { color: #b00; font-weight: bold; } .passed { color: #060; font-weight: bold; }
pre { background: #f4f4f4; padding: 0.5em; overflow-x: auto; font-size: 0.85em; }
</style>
</head>
<body>
<h1>Preview of the medium $(h "$(as_utf8 "$title_text")")</h1>
<dl class="facts">
<dt>Medium</dt><dd>$(h "$medium")</dd>
<dt>[Dir] Dest</dt><dd>$(h "$(as_utf8 "$dest")")</dd>
<dt>[OEM] Type</dt><dd>$oem_type$([ "$oem_type" = 0 ] && echo " (with the licence page)" || echo " (OEM mode: no licence page)")</dd>
<dt>[OEM] Update</dt><dd>$(h "$oem_update")</dd>
<dt>[Icon] Number</dt><dd>$(h "$icon_count")$([ "$icon_count" -gt 0 ] && echo " (the programs' icons are replaced: see the links and files below)")</dd>
<dt>[Programmer] Type</dt><dd>$programmer_type$([ "$finish" = 130 ] && echo " (ends with the launch page)" || echo " (ends with the restart page)")</dd>
<dt>Walks</dt><dd>$(for i in "${!walk_dirs[@]}"; do
    [ "$i" = 0 ] || printf ', '
    printf '<a href="#%s">%s</a>: ' "${walk_dirs[$i]}" "$(h "${walk_names[$i]}")"
    if [ "${statuses[$i]}" = 0 ]; then printf '<span class="passed">passed</span>'; else printf '<span class="failed">failed</span>'; fi
  done)</dd>
<dt>Pictures</dt><dd id="picture-check" data-pictures="" data-broken="">not checked (the check needs scripts)</dd>
</dl>
<p>Each walk chooses its language in the language dialog, then clicks Next on every page with
its defaults, Install on the summary page and Finish on the completion page, in a fresh Wine
prefix of its own. The preparing dialog that unpacks the medium is not pictured: a small
medium's closes before it can be shot. The pictures are Wine's drawing of the windows, so
fonts and frames differ in detail from Windows.</p>
EOF
  [ "${#walk_dirs[@]}" -ge 2 ] ||
    echo "<p>The medium's [Language] list has fewer than two languages: there is one walk.</p>"

  for i in "${!walk_dirs[@]}"; do
    dir=${walk_dirs[$i]}
    echo "<h2 id=\"$dir\">Walk $((i + 1)): $(h "${walk_names[$i]}")</h2>"
    [ "${statuses[$i]}" = 0 ] ||
      echo "<p class=\"failed\">The walk did not pass: its transcript below says which line failed and what was seen.</p>"
    echo "<ol class=\"shots\">"
    while IFS= read -r png; do
      [ -f "$out/$dir/$png" ] || continue
      id=${png%.png}
      id=${id#*-}
      number=${png%%-*}
      name=$(window_name "$id")
      title=
      label=$id
      if [[ $id =~ ^[0-9]+$ ]]; then
        title=$(shot_title "$out/$dir.transcript" "$id")
        label="template $id"
      fi
      echo "<li id=\"$dir-$number\"><figure data-template=\"$(h "$id")\">"
      printf '<figcaption><b>%s.</b> <span class="id">%s</span> %s' "$((10#$number))" "$(h "$label")" "$(h "$name")"
      [ -z "$title" ] || printf ' &mdash; &ldquo;%s&rdquo;' "$(h "$title")"
      echo "</figcaption>"
      echo "<img src=\"$dir/$png\" alt=\"$(h "$name")\"></figure></li>"
    done < <(cd "$out/$dir" && printf '%s\n' [0-9]*-*.png | sort)
    echo "</ol>"
    echo "<details><summary>The walk's scenario and transcript</summary>"
    echo "<pre>$(esc <"$out/$dir.scn")</pre>"
    echo "<pre>$(iconv -f UTF-8 -t UTF-8 -c <"$out/$dir.transcript" | esc)</pre>"
    echo "</details>"
  done

  echo "<h2 id=\"left\">What the install left</h2>"
  echo "<p>Listed from each walk's Wine prefix by prefix-dump, in the form of setup-sim's dump"
  echo "and with the prefix's folders named as on the emulated machine: what the walk added (+)"
  echo "and removed (&minus;) between the dump before it and the one after it. Times within the"
  echo "walk read &lt;run&gt;.</p>"
  for i in "${!walk_dirs[@]}"; do
    dir=${walk_dirs[$i]}
    echo "<h3 id=\"$dir-left\">After walk $((i + 1)): $(h "${walk_names[$i]}")</h3>"
    if [ -s "$out/$dir.dump" ]; then
      iconv -f UTF-8 -t UTF-8 -c <"$out/$dir.dump" | dump_tables /dev/stdin
    else
      echo "<p class=\"failed\">No listing: the prefix could not be read.</p>"
    fi
  done
  cat <<'EOF'
<script>
window.addEventListener("load", function () {
  var images = document.images, broken = [];
  for (var i = 0; i < images.length; i++) {
    if (!images[i].complete || images[i].naturalWidth === 0) {
      broken.push(images[i].getAttribute("src"));
      images[i].parentNode.classList.add("missing");
    }
  }
  var check = document.getElementById("picture-check");
  check.setAttribute("data-pictures", String(images.length));
  check.setAttribute("data-broken", String(broken.length));
  check.textContent = broken.length === 0 ? "all " + images.length + " pictures show"
      : broken.length + " of " + images.length + " pictures do not show: " + broken.join(", ");
});
</script>
</body>
</html>
EOF
} >"$out/index.html"

say "the preview is $out/index.html"
exit $overall
