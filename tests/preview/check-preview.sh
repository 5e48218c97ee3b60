#!/usr/bin/env bash
# The medium preview (tools/preview-medium.sh) of one medium, opened in a real browser.
#
#   tests/preview/check-preview.sh --setup EXE --driver EXE --prefix-dump EXE --work DIR
#       (--medium DIR | --brand UPDATE --mkmedium MKMEDIUM --cmake CMAKE --bin 'A.exe|B.exe|...')
#
# With --brand the branded demo medium is made first, as demo/brand/check-brand.sh makes it
# (the demo tree with the programs of --bin, demo/brand/Setup.ini.in with that [OEM] Update and
# the brand icons). Then the preview is made and checked: every walk passed and has a picture
# of each window and message box its scenario waits for, in order, the completion page
# included; the page names each picture by its template; headless Chromium loads index.html
# from the folder (file://) with a profile of its own and, through the page's own check, every
# picture shows; the page lists the installed files, links and registry values and refers to
# nothing outside its folder. The same page with one picture taken away must report that
# picture, so that the check cannot pass by not looking.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
setup='' driver='' prefix_dump='' work='' medium='' brand='' mkmedium='' cmake_command='' bin_files=''
while [ $# -gt 0 ]; do
  case $1 in
    --setup) setup=$2; shift 2 ;;
    --driver) driver=$2; shift 2 ;;
    --prefix-dump) prefix_dump=$2; shift 2 ;;
    --work) work=$(realpath -m "$2"); shift 2 ;;
    --medium) medium=$2; shift 2 ;;
    --brand) brand=$2; shift 2 ;;
    --mkmedium) mkmedium=$2; shift 2 ;;
    --cmake) cmake_command=$2; shift 2 ;;
    --bin) bin_files=$2; shift 2 ;;
    *) echo "check-preview.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -n "$setup" ] && [ -n "$driver" ] && [ -n "$prefix_dump" ] && [ -n "$work" ] &&
  { [ -n "$medium" ] || { [[ $brand =~ ^[0-9]+$ ]] && [ -n "$mkmedium" ] && [ -n "$cmake_command" ] && [ -n "$bin_files" ]; }; } ||
  { echo "usage: check-preview.sh --setup EXE --driver EXE --prefix-dump EXE --work DIR (--medium DIR | --brand UPDATE --mkmedium MK --cmake CMAKE --bin LIST)" >&2; exit 2; }
browser=$(command -v chromium || command -v chromium-browser || true)
[ -n "$browser" ] || { echo "check-preview.sh: no chromium (tools/bootstrap.sh installs it)" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
if [ -n "$brand" ]; then
  mkdir -p "$work/template"
  "$cmake_command" "-DTREE=$work/tree" "-DPAYLOAD=$top/demo/payload" \
    "-DICON=$top/resources/assets/app.ico" "-DBIN_FILES=$bin_files" -P "$top/demo/LayoutTree.cmake"
  sed -e "s/@UPDATE@/$brand/" "$top/demo/brand/Setup.ini.in" >"$work/template/Setup.ini"
  cp "$top/demo/brand/"*.ico "$work/template/"
  "$mkmedium" build "$work/tree" "$work/medium" --ini "$work/template/Setup.ini" >/dev/null
  medium=$work/medium
fi

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

preview=$work/preview
bash "$top/tools/preview-medium.sh" --setup "$setup" --driver "$driver" \
  --prefix-dump "$prefix_dump" --work "$work/scratch" "$medium" "$preview" ||
  fail "preview-medium.sh did not pass"
page=$preview/index.html
[ -s "$page" ] || { fail "no index.html"; exit 1; }

# The pictures of each walk: one per window and message line of its scenario, in order.
walks=0
for scenario in "$preview"/walk*.scn; do
  walk=$(basename "$scenario" .scn)
  walks=$((walks + 1))
  expected=$(awk '$1 == "window" { printf "%02d-%s.png\n", ++n, $2 }
                  $1 == "message" { printf "%02d-message.png\n", ++n }' "$scenario")
  seen=$(cd "$preview/$walk" && for png in *.png; do [ ! -f "$png" ] || echo "$png"; done | sort)
  [ "$seen" = "$expected" ] ||
    fail "$walk: pictures $(echo $seen), expected $(echo $expected)"
  grep -qx 'window 130' "$scenario" || grep -qx 'window 146' "$scenario" ||
    fail "$walk: the walk reaches no completion page"
  while IFS= read -r png; do
    [ -n "$png" ] || continue
    id=${png%.png}
    id=${id#*-}
    grep -qF "<img src=\"$walk/$png\"" "$page" || fail "the page shows no $walk/$png"
    grep -qF "<span class=\"id\">template $id</span>" "$page" || fail "the page names no template $id"
  done <<<"$expected"
done
languages=$(tr -d '\r' <"$medium/Setup.ini" | awk -F= 'tolower($0) ~ /^\[language\]/ { on = 1; next } /^\[/ { on = 0 } on && tolower($1) == "number" { print $2 + 0; exit }')
[ "${languages:-0}" -lt 2 ] || [ $walks = 2 ] || fail "$walks walks for a medium of $languages languages"

# The listing of what the install left.
for section in "Files and folders" Links Registry; do
  [ "$(grep -c "<h4>$section</h4>" "$page")" = $walks ] || fail "not one \"$section\" listing per walk"
done
install_dir=$(tr -d '\r' <"$medium/Setup.ini" | sed -n 's/^Dest=//p' | head -n 1)
grep -qF "<td>file</td><td>$install_dir\\" "$page" || fail "no file of $install_dir is listed"
grep -qF '<table class="links">' "$page" || fail "no link is listed"
grep -qF 'Uninstall\' "$page" || fail "no uninstall entry is listed"

# Nothing outside the folder: every src and href is a name in it or a place in the page.
if grep -oE '(src|href)="[^"]*"' "$page" | grep -vE '^(src|href)="(#[^"]*|walk[0-9]+/[0-9]+-[a-z0-9]+\.png)"$'; then
  fail "the page refers to something outside its folder (above)"
fi
grep -qiE '<link |@import|url\(' "$page" && fail "the page loads a style sheet or font"

# The page in the browser: what its check wrote into the DOM once every picture had loaded.
# DIR: the preview folder; prints the picture check's attributes.
browse() {
  rm -rf "$work/profile"
  timeout 120 "$browser" --headless --no-sandbox --disable-gpu --disable-dev-shm-usage \
    --no-first-run --user-data-dir="$work/profile" --virtual-time-budget=10000 \
    --dump-dom "file://$1/index.html" 2>"$work/browser.log" >"$work/dom.html" ||
    { cat "$work/browser.log" >&2; return 1; }
  grep -o '<dd id="picture-check"[^>]*>[^<]*' "$work/dom.html" || true
}
pictures=$(grep -c '<img ' "$page")
check=$(browse "$preview") || fail "chromium did not load the page"
echo "chromium: $check"
[[ $check == *"data-pictures=\"$pictures\" data-broken=\"0\""* ]] ||
  fail "the browser did not show all $pictures pictures: $check"
[ "$pictures" -gt 0 ] || fail "no pictures"
# The DOM as the browser built it holds the pictures in page order.
grep -o '<img src="[^"]*"' "$work/dom.html" >"$work/dom-images"
grep -o '<img src="[^"]*"' "$page" >"$work/page-images"
cmp -s "$work/dom-images" "$work/page-images" || fail "the browser's pictures differ from the page's"

# One picture gone: the check must name it.
cp -R "$preview" "$work/broken"
victim=$(cd "$work/broken" && ls walk1/*.png | tail -n 1)
rm "$work/broken/$victim"
check=$(browse "$work/broken") || fail "chromium did not load the page"
[[ $check == *"data-broken=\"1\""*"$victim"* ]] || fail "a missing picture went unnoticed: $check"

[ $failures = 0 ] || { echo "check-preview.sh: $failures failures (work folder $work)" >&2; exit 1; }
echo "the preview of $medium: $walks walks, $pictures pictures, all shown by chromium"
