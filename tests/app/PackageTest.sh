#!/bin/sh
# The Debian package of this build: made by cpack, unpacked by dpkg-deb into a temporary root, checked for what an
# installation needs, and its launcher started once for a user who has no program folder yet, offscreen: the
# launcher lays the folder out, and the installed program reaches its first window (the first start's login
# dialog) and ends.
# usage: PackageTest.sh BUILD_DIR RUNTIME_PACKAGES_FILE HELPER...
set -eu
build=$1
runtime=$2
shift 2
helpers=$*
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack could not make the package"; }
deb=$(ls "$work"/out/quillfield_*_*.deb)
root=$work/root
dpkg-deb -x "$deb" "$root"

# The files of an installation.
private=usr/lib/quillfield
programs=usr/bin/quillfield
for program in quillfield $helpers; do
  programs="$programs $private/$program"
done
for program in $programs; do
  [ -f "$root/$program" ] && [ -x "$root/$program" ] || fail "no program $program"
done
for file in $private/libNORVEXreports.so lib/udev/rules.d/70-quillfield-testers.rules \
    usr/share/applications/org.quillfield.Quillfield.desktop usr/share/metainfo/org.quillfield.Quillfield.metainfo.xml \
    usr/share/doc/quillfield/copyright usr/share/doc/quillfield/changelog.gz usr/share/man/man1/quillfield.1.gz; do
  [ -f "$root/$file" ] || fail "no file $file"
done

# The desktop entry names a program and an icon that the package has, and the metainfo launches that entry.
desktop=$root/usr/share/applications/org.quillfield.Quillfield.desktop
grep -qx 'Name\[zh_CN\]=食品质量安全检测平台' "$desktop" || fail "the desktop entry has no Chinese name"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -x "$root/usr/bin/$exec_name" ] || fail "the desktop entry starts '$exec_name', which the package does not have"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon '$icon'"
grep -q '<launchable type="desktop-id">org.quillfield.Quillfield.desktop</launchable>' \
  "$root/usr/share/metainfo/org.quillfield.Quillfield.metainfo.xml" || fail "the metainfo launches another entry"
# Each picture of the icon has the size its folder says (width and height from the PNG header).
sizes=0
for png in "$root"/usr/share/icons/hicolor/*x*/apps/"$icon".png; do
  [ -f "$png" ] || fail "no pictures of the icon"
  folder=$(basename "$(dirname "$(dirname "$png")")")
  actual=$(od -An -tu1 -j16 -N8 "$png" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }')
  [ "$actual" = "$folder" ] || fail "the icon in $folder is $actual"
  sizes=$((sizes + 1))
done
[ "$sizes" -ge 6 ] || fail "only $sizes pictures of the icon"

# The testers' rule of both kinds of USB tester.
for vendor in 04b4 0471; do
  grep -q "idVendor}==\"$vendor\"" "$root/lib/udev/rules.d/70-quillfield-testers.rules" || fail "no rule for $vendor"
done

# Dependencies: the run-time packages, and the libraries of the binaries (Qt's widgets, the metafile helper's
# libwmf) as dpkg-shlibdeps found them.
depends=$(dpkg-deb -f "$deb" Depends)
for package in $(sed -e 's/#.*//' "$runtime") libqt6widgets6 libwmf-0.2-7; do
  echo "$depends" | grep -Eq "(^|, )$package( |,|$)" || fail "the package does not depend on $package: $depends"
done

# Chinese is typed through an input method's Qt 6 frontend, which the package recommends.
recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = "fcitx5-frontend-qt6 | ibus" ] || fail "the package recommends '$recommends', not an input method"

# Options are answered by the program alone, without a display: the launcher lays nothing out for them.
mkdir -m 700 "$work/runtime"
option() {
  env -u QUILLFIELD_HOME -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/options" \
    XDG_DATA_HOME="$work/options/data" XDG_RUNTIME_DIR="$work/runtime" timeout 60 "$root/usr/bin/quillfield" "$@"
}
option --help >"$work/option.log" 2>&1 || { cat "$work/option.log"; fail "quillfield --help failed"; }
grep -q '^usage: quillfield$' "$work/option.log" || fail "quillfield --help shows no usage"
[ "$(option --version)" = "quillfield $(dpkg-deb -f "$deb" Version)" ] || fail "quillfield --version is not the package's"
status=0
option --bogus >"$work/option.log" 2>&1 || status=$?
[ "$status" -eq 2 ] && grep -q "unknown option '--bogus'" "$work/option.log" || fail "quillfield --bogus was not refused"
[ ! -e "$work/options" ] || fail "an option laid out a program folder"

# One start of the installed launcher for a new user.
status=0
env -u QUILLFIELD_HOME -u QUILLFIELD_REGISTRY -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
  -u XDG_CONFIG_HOME HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_RUNTIME_DIR="$work/runtime" \
  QT_QPA_PLATFORM=offscreen QUILLFIELD_EXIT_WHEN_SHOWN=1 \
  timeout 120 "$root/usr/bin/quillfield" >"$work/start.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$work/start.log"; fail "the installed program ended with $status"; }
folder=$work/home/data/quillfield
for laid_out in NORVEXdb.mdb Reagent.ini datatrans TMP; do
  [ -e "$folder/$laid_out" ] || fail "the program folder was not laid out: no $laid_out"
done
# The login dialog of a first start adds the administrator.
[ "$(sqlite3 "$folder/NORVEXdb.mdb" 'select UserCode from T_USERINFO')" = admin ] ||
  fail "the program did not reach its login dialog"
echo "package $(basename "$deb") checked"
