#!/usr/bin/env bash
# Builds Qt for Windows (MinGW-w64) once, from Debian's own source of the Qt
# that the host has, and prints the folder it is installed in.
#
#   scripts/qt-mingw.sh
#
# Only what the window program and its tests need is built: Core, Gui,
# Widgets and Test, shared, release, with the windows, offscreen and style
# plugins. The host's Qt tools (moc, rcc, uic of qt6-base-dev) serve the
# cross build, so the source is the host's exact version.
#
# The build lands in ${XDG_CACHE_HOME:-~/.cache}/kirsal/, in a folder named
# by that version and a hash of the configure line and the toolchain file, and
# is reused from there. KIRSAL_QT_CACHE sets another cache folder. Progress
# goes to stderr; the last line on stdout is the install folder.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
log() { printf '[qt-mingw] %s\n' "$*" >&2; }

"$root/scripts/deps.sh" g++-mingw-w64-x86-64-posix ninja-build dpkg-dev xz-utils >&2
version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
# The host Qt's CMake packages, which Qt looks for only below the target's
# library folders otherwise.
host_cmake=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake

# Each switch is here for a reason:
# - only Core, Gui, Widgets and Test (the window tests need Test, and turning
#   it on later rebuilds most of Qt);
# - the third-party code Qt carries, so nothing but MinGW is needed;
# - in this version the windows plugin fails to link with DirectWrite 3, and
#   Debian's source lacks the tablet header.
configure_line=(
  -release -shared -xplatform win32-g++ -qt-host-path /usr
  -nomake tests -nomake examples
  -feature-testlib
  -no-feature-sql -no-feature-network -no-feature-concurrent -no-feature-xml
  -no-feature-printsupport -no-feature-dbus -no-feature-androiddeployqt
  -no-opengl -no-feature-vulkan -no-direct2d -no-icu -no-openssl -no-libjpeg -no-gif -no-ico
  -no-zstd
  -qt-zlib -qt-pcre -qt-harfbuzz -qt-freetype -qt-libpng -qt-doubleconversion
  -no-feature-directwrite3 -no-feature-tabletevent
)
key=$( { printf '%s\n' "${configure_line[@]}" "$host_cmake"; cat "$toolchain"; } | sha256sum | cut -c1-12)
cache=${KIRSAL_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kirsal}
prefix=$cache/qt-$version-mingw-$key

if [[ -f $prefix/.complete ]]; then
  log "reusing $prefix"
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kirsal-qt.XXXXXX")
trap 'rm -rf "$work"' EXIT

# --- Source ------------------------------------------------------------------
# A private apt configuration whose sources are the machine's own entries for
# the running suite, as deb-src: the system's sources stay untouched.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[[ -n $codename ]] || { echo "qt-mingw.sh: no VERSION_CODENAME in /etc/os-release" >&2; exit 1; }
apt_dir=$work/apt
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
: >"$apt_dir/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [[ -f $f ]] || continue
  awk -v suite="$codename" '$1 == "deb" {
      for (i = 2; i <= NF; i++) if ($i ~ "^" suite "(-|$)") { $1 = "deb-src"; print; next }
    }' "$f" >>"$apt_dir/sources.list"
done
for f in /etc/apt/sources.list.d/*.sources; do
  [[ -f $f ]] || continue
  # deb822 stanzas: those of type deb that name the suite, typed deb-src.
  awk -v suite="$codename" 'BEGIN { RS = ""; ORS = "\n\n" }
    {
      deb = 0; ours = 0; out = ""; n = split($0, lines, "\n")
      for (i = 1; i <= n; i++) {
        line = lines[i]
        if (line ~ /^#/) continue
        if (line ~ /^Types:/) { if (line ~ /[ \t]deb([ \t]|$)/) deb = 1; line = "Types: deb-src" }
        if (line ~ /^Suites:/) {
          m = split(line, words, /[ \t]+/)
          for (j = 2; j <= m; j++) if (words[j] ~ "^" suite "(-|$)") ours = 1
        }
        out = out line "\n"
      }
      if (deb && ours) print out
    }' "$f" >"$apt_dir/parts/$(basename "$f")"
done
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
# As root, apt would hand the download to its own user, who cannot write here.
[[ $(id -u) -eq 0 ]] && apt_opts+=(-o APT::Sandbox::User=root)
log "fetching the source of qt6-base $version"
apt-get "${apt_opts[@]}" update -qq >&2
(cd "$work" && apt-get "${apt_opts[@]}" source -qq --download-only "qt6-base=$version" >&2)
dpkg-source -x "$work"/qt6-base_*.dsc "$work/src" >"$work/unpack.log" 2>&1 ||
  { cat "$work/unpack.log" >&2; exit 1; }

# --- Build -------------------------------------------------------------------
jobs=$(nproc)
log "configuring and building with $jobs jobs (the log: $work/build/build.log while it runs)"
mkdir -p "$work/build"
start=$SECONDS
(cd "$work/build" &&
  "$work/src/configure" -prefix "$prefix" "${configure_line[@]}" \
    -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" \
    >configure.log 2>&1) ||
  { tail -60 "$work/build/configure.log" >&2; exit 1; }
cmake --build "$work/build" --parallel "$jobs" >"$work/build/build.log" 2>&1 ||
  { grep -B5 -A20 -m3 'error' "$work/build/build.log" | head -120 >&2; exit 1; }
rm -rf "$prefix"
cmake --install "$work/build" >"$work/build/install.log" 2>&1 ||
  { tail -40 "$work/build/install.log" >&2; exit 1; }
# The MinGW runtime these DLLs were built against, beside them, so that the
# folder runs as it is.
for dll in libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll; do
  cp "$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")" "$prefix/bin/"
done
printf '%s\n' "${configure_line[@]}" >"$prefix/.complete"
log "built in $((SECONDS - start)) s into $prefix"
echo "$prefix"
