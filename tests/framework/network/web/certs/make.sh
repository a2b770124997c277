#!/usr/bin/env bash
# Makes the test CA and the certificates the HTTPS fixtures serve; the outputs are committed, so this only
# runs again when they must change (they are valid for 100 years).
#   ca.pem/ca.key            the test CA, trusted through SSL_CERT_FILE
#   server.pem/server.key    localhost, 127.0.0.1 and ::1, signed by the test CA
#   other.pem/other.key      other.example only, signed by the test CA (a certificate for another host)
#   stranger.pem/stranger.key  localhost and 127.0.0.1, self-signed (an unknown CA)
set -euo pipefail
cd "$(dirname "$0")"
days=36500
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days $days -subj "/CN=Corvane Test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
sign() {
  local name=$1 san=$2
  openssl req -newkey rsa:2048 -nodes -keyout "$name.key" -out "$name.csr" -subj "/CN=$3" 2>/dev/null
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$san" >"$name.ext"
  openssl x509 -req -in "$name.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -out "$name.pem" -days $days \
    -extfile "$name.ext" 2>/dev/null
  rm -f "$name.csr" "$name.ext"
}
sign server "DNS:localhost,IP:127.0.0.1,IP:::1" localhost
sign other "DNS:other.example" other.example
openssl req -x509 -newkey rsa:2048 -nodes -keyout stranger.key -out stranger.pem -days $days \
  -subj "/CN=localhost" -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" 2>/dev/null
rm -f ca.srl
