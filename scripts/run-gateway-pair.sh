#!/usr/bin/env bash
# Runs two B2B gateways behind HAProxy on this computer, in front of the ERP
# simulator on a demo ERP database, for trying the client or a benchmark
# against the pair: the client's connection (Server=127.0.0.1,PORT with
# [Connection] Gateway=1, user b2b, password kurulum) goes to the port
# printed. The links are encrypted with a throw-away test authority (its
# CA file is printed too). Ctrl-C stops everything.
#
#   scripts/run-gateway-pair.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${1:-$root/build}/bin
if ! command -v haproxy >/dev/null; then
    echo "haproxy kuruluyor"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends haproxy
fi

work=$(mktemp -d)
pids=()
stop() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap stop EXIT INT TERM

# The first line a program prints: "PORT n".
port_of() {
    local file=$1
    for _ in $(seq 100); do
        if [ -s "$file" ]; then
            head -1 "$file" | sed -n 's/^PORT //p'
            return
        fi
        sleep 0.1
    done
    echo "no port in $file" >&2
    exit 1
}

"$bin/b2b-demo-db" "$work/erp.sqlite" >/dev/null
"$bin/b2b-test-certs" "$work/certs" >/dev/null
"$bin/b2b-erp-sim" --port 0 --db "$work/erp.sqlite" --user b2b_gateway --password erp \
    >"$work/erp.out" &
pids+=($!)
erp_port=$(port_of "$work/erp.out")

printf 'erp\n' >"$work/erp.password"
printf 'kurulum\n' >"$work/client.password"
for n in 1 2; do
    "$bin/b2b-gateway" --listen 0 --erp "127.0.0.1,$erp_port" --erp-database ERP \
        --erp-user b2b_gateway --erp-password-file "$work/erp.password" --erp-encrypt off \
        --client-user b2b --client-password-file "$work/client.password" \
        --certificate "$work/certs/server.pem" --key "$work/certs/server.key" \
        --log "$work/gateway$n.log" >"$work/gateway$n.out" &
    pids+=($!)
done
export B2B_GATEWAY1_PORT B2B_GATEWAY2_PORT B2B_FRONT_PORT
B2B_GATEWAY1_PORT=$(port_of "$work/gateway1.out")
B2B_GATEWAY2_PORT=$(port_of "$work/gateway2.out")
B2B_FRONT_PORT=${B2B_FRONT_PORT:-$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')}
haproxy -db -f "$root/packaging/gateway/haproxy-b2b-gateway.cfg" &
pids+=($!)

echo "PORT $B2B_FRONT_PORT"
echo "CA $work/certs/ca.pem"
echo "gateways on $B2B_GATEWAY1_PORT and $B2B_GATEWAY2_PORT, ERP simulator on $erp_port"
wait
