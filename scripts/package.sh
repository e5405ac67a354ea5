#!/usr/bin/env bash
# Builds the Debian package of the client in build/packages/ and checks it:
# lintian (no errors; the warnings it still gives are listed and justified
# in packaging/README.md), desktop-file-validate, appstreamcli validate.
# With --install it then installs the package with dpkg and runs the
# installed `b2b --version` (CI does; it needs root or sudo).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"

bash "$root/scripts/install-packages.sh" librsvg2-bin lintian desktop-file-utils appstream \
    qt6-qpa-plugins
# The icons are drawn only once the SVG renderer is found: a build
# configured before it was installed is configured again.
if [ -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" >/dev/null
fi
bash "$root/scripts/setup.sh"

rm -rf "$build/packages"
(cd "$build" && cpack -G DEB)
package=$(ls "$build"/packages/b2b_*.deb)
echo "Paket: $package"

desktop-file-validate "$root/packaging/linux/b2b.desktop"
appstreamcli validate --no-net "$build/packaging/com.veloraoto.b2b.metainfo.xml"
# Errors fail; warnings are printed for packaging/README.md to account for.
lintian --fail-on error --tag-display-limit 0 "$package"

if [ "${1:-}" = --install ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo dpkg -i "$package" || $sudo apt-get install -f -y -qq --no-install-recommends
    /usr/bin/b2b --version
    /usr/bin/b2b-demo-db --version
fi
