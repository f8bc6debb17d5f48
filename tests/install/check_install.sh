#!/usr/bin/env bash
# Installs the build into a staging directory, as `cmake --install` does on
# a machine, and uses only what it installed: the C test of the interface
# built with `pkg-config --cflags --libs qlrpt1` and again through
# find_package(qlrpt1), ledgerly --version, the man page, the soname. Then the
# Debian package: its contents as dpkg-deb lists them.
#
#   check_install.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
work=$(mktemp -d /tmp/ledgerly-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
fail() { echo "check_install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$stage" >"$work/install.log" || { cat "$work/install.log" >&2; fail "install failed"; }
libdir=$(cd "$stage" && dirname "$(find . -name 'libqlrpt1.so.1' | head -1)")
[ "$libdir" != . ] || fail "no libqlrpt1.so.1 installed"
for f in bin/ledgerly include/qlrpt1.h share/man/man1/ledgerly.1 "$libdir/libqlrpt1.so" "$libdir/pkgconfig/qlrpt1.pc" \
         "$libdir/cmake/qlrpt1/qlrpt1Config.cmake" "$libdir/cmake/qlrpt1/qlrpt1Targets.cmake"; do
  [ -e "$stage/$f" ] || fail "not installed: $f"
done
soname=$(readelf -d "$stage/$libdir/libqlrpt1.so.1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libqlrpt1.so.1 ] || fail "soname is '$soname', not libqlrpt1.so.1"

version=$("$stage/bin/ledgerly" --version)
[ "$version" = "ledgerly $(sed -n 's/^Version: //p' "$stage/$libdir/pkgconfig/qlrpt1.pc")" ] || fail "ledgerly --version says '$version'"
if command -v man >/dev/null; then
  man -l "$stage/share/man/man1/ledgerly.1" 2>/dev/null | grep -q 'ledgerly - run the Ledgerly report library' || fail "man page does not render"
fi

# pkg-config, from the staged files alone.
flags=$(PKG_CONFIG_PATH="$stage/$libdir/pkgconfig" pkg-config --cflags --libs qlrpt1)
cc -std=c11 -o "$work/abi_c_test" "$src/tests/abi/abi_c_test.c" $flags
LD_LIBRARY_PATH="$stage/$libdir" "$work/abi_c_test" "$work/client-pc" >/dev/null || fail "abi_c_test built with pkg-config failed"

# find_package(qlrpt1)
cmake -S "$src/tests/install/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$stage" -DABI_C_TEST="$src/tests/abi/abi_c_test.c" \
  >"$work/consumer.log" 2>&1 && cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1 || { cat "$work/consumer.log" >&2; fail "find_package(qlrpt1) build failed"; }
"$work/consumer/abi_c_test" "$work/client-cmake" >/dev/null || fail "abi_c_test built with find_package failed"

# The Debian package.
(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb=$(ls "$work"/deb/*.deb)
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/ledgerly ./usr/include/qlrpt1.h ./usr/share/man/man1/ledgerly.1 libqlrpt1.so.1.0.0 pkgconfig/qlrpt1.pc qlrpt1Config.cmake; do
  grep -q -- "$f" <<<"$contents" || fail "the package holds no $f"
done
grep -q -- '-> libqlrpt1.so.1' <<<"$contents" || fail "the package holds no libqlrpt1.so.1 link"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q libc6 <<<"$depends" || fail "the package depends on '$depends', not on libc6"
grep -q fonts-dejavu-core <<<"$depends" || fail "the package depends on '$depends', not on the PDF's font fonts-dejavu-core"
grep -q libxlsxwriter4 <<<"$depends" || fail "the package depends on '$depends', not on libxlsxwriter4, which a workbook export opens"
grep -q 'lib/ledgerly/ledgerly-devices.so' <<<"$contents" || fail "the package holds no printing and terminal module"
grep -q 'lib/ledgerly/ledgerly-pdf.so' <<<"$contents" || fail "the package holds no PDF module"
echo "installed, built against and packaged: $(basename "$deb")"
