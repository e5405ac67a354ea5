#!/usr/bin/env bash
# Builds the Debian packages of the client and the gateway in build/packages/
# and checks them: lintian (no errors; the warnings it still gives are listed
# and justified in packaging/README.md), desktop-file-validate, appstreamcli
# validate, systemd-analyze verify of the gateway's unit. With --install it
# then installs them with dpkg and runs the installed programs' --version
# (CI does; it needs root or sudo).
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
gateway=$(ls "$build"/packages/b2b-gateway_*.deb)
echo "Paketler: $package $gateway"

desktop-file-validate "$root/packaging/linux/b2b.desktop"
appstreamcli validate --no-net "$build/packaging/com.veloraoto.b2b.metainfo.xml"
# Errors fail; warnings are printed for packaging/README.md to account for.
lintian --fail-on error --tag-display-limit 0 "$package" "$gateway"
if command -v systemd-analyze >/dev/null; then
    # The program and the manual page it names are not installed yet: only
    # the unit's own faults count here.
    faults=$(systemd-analyze verify --man=no "$root/packaging/gateway/b2b-gateway.service" 2>&1 |
        grep -v "/usr/sbin/b2b-gateway is not executable" || true)
    if [ -n "$faults" ]; then
        echo "$faults" >&2
        exit 1
    fi
fi

if [ "${1:-}" = --install ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo dpkg -i "$package" "$gateway" ||
        $sudo apt-get install -f -y -qq --no-install-recommends
    /usr/bin/b2b --version
    /usr/bin/b2b-demo-db --version
    /usr/sbin/b2b-gateway --version
fi
