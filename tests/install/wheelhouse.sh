#!/usr/bin/env bash
# Makes the wheelhouses that pip's build isolation takes setuptools and wheel
# from when no package index is there: Debian's own wheels of them, each
# suite's for the interpreters it serves.
#
#     bash tests/install/wheelhouse.sh DIR
#
#   DIR/py27     Debian 11's python-pip-whl (pip 20.3.4 with setuptools 44.1
#                and wheel 0.34): Python 2.7
#   DIR/py38     Debian 12's python3-setuptools-whl, python3-wheel-whl and
#                python3-pip-whl (setuptools 66.1, wheel 0.38): 3.8 to 3.11
#   DIR/py312    the same packages of Debian's unstable suite, and the packaging
#                that its wheel needs (setuptools 84.2, wheel 0.47): 3.12 and later
#
# and, unpacked in DIR/apt/unstable/root/usr/lib/python3/dist-packages, the
# unstable suite's auditwheel with the pyelftools it reads files with (pure
# Python, run there by release/make.sh with packaging on its path).
#
# then pip install --no-index --find-links DIR/py38 . (and pip wheel) builds
# as with an index.  The .deb files come through an apt configuration of this
# script's own below DIR/apt (sources, lists, cache): the machine's apt
# sources are only read, for the address of its Debian mirror, and never
# changed.  A wheelhouse already made is kept; remove DIR to make them anew.
set -euo pipefail

if (( $# != 1 )); then
    echo "usage: $0 DIR" >&2
    exit 2
fi
dir=$(mkdir -p "$1" && cd "$1" && pwd)

# The mirror that the machine's apt takes Debian's own packages from.
mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Origin: Debian' 'Identifier: Packages' \
         2>/dev/null | grep -v -- '-security' | head -n 1 || true)
if [[ -z "$mirror" ]]; then
    echo "wheelhouse: the machine's apt sources name no Debian mirror (apt-get indextargets)" >&2
    exit 1
fi

# fetch FOLDER SUITE PACKAGE...: the packages' wheels of that suite into
# DIR/FOLDER, through a private apt configuration DIR/apt/SUITE.
fetch() {
    local folder=$1 suite=$2
    shift 2
    local wheels="$dir/$folder" conf="$dir/apt/$suite"
    if [[ "$(cat "$wheels/.made" 2>/dev/null)" == "$*" ]]; then
        echo "wheelhouse: $wheels: $(ls "$wheels" | tr '\n' ' ')"
        return 0
    fi
    rm -rf "$wheels" "$conf"
    mkdir -p "$wheels" "$conf/sources" "$conf/lists/partial" "$conf/cache/archives/partial" \
             "$conf/debs" "$conf/root"
    cat >"$conf/sources/$suite.sources" <<SOURCES
Types: deb
URIs: $mirror
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    local apt=(apt-get -q -o "Dir::Etc::SourceList=/dev/null"
               -o "Dir::Etc::SourceParts=$conf/sources" -o "Dir::State::Lists=$conf/lists"
               -o "Dir::Cache=$conf/cache" -o "Dir::Etc::Preferences=/dev/null"
               -o "Dir::Etc::PreferencesParts=/dev/null" -o "APT::Architectures=amd64")
    "${apt[@]}" update >"$conf/update.log" 2>&1 || { cat "$conf/update.log" >&2; exit 1; }
    (cd "$conf/debs" && "${apt[@]}" download "$@" >"$conf/download.log" 2>&1) ||
        { cat "$conf/download.log" >&2; exit 1; }
    local deb
    for deb in "$conf/debs"/*.deb; do
        dpkg -x "$deb" "$conf/root"
    done
    cp "$conf/root/usr/share/python-wheels/"*.whl "$wheels/"
    echo "$*" >"$wheels/.made"
    echo "wheelhouse: $wheels: $(ls "$wheels" | tr '\n' ' ')"
}

# Debian 11 ships pkg_resources as a wheel of its own beside setuptools',
# whose code imports it; the setuptools wheel of an index holds both, and a
# build environment has only what its requirements name.  The wheelhouse's
# setuptools takes pkg_resources back in, its RECORD with it.
merge_pkg_resources() {
    local wheels=$1
    python3 - "$wheels"/setuptools-*.whl "$wheels"/pkg_resources-*.whl <<'PYTHON'
import base64, hashlib, sys, zipfile
setuptools_wheel, pkg_resources_wheel = sys.argv[1:]
with zipfile.ZipFile(setuptools_wheel) as archive:
    entries = [(info, archive.read(info)) for info in archive.infolist()]
if any(info.filename.startswith('pkg_resources/') for info, _ in entries):
    sys.exit(0)
with zipfile.ZipFile(pkg_resources_wheel) as archive:
    added = [(info, archive.read(info)) for info in archive.infolist()
             if info.filename.startswith('pkg_resources/')]
record_lines = []
for info, data in added:
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b'=').decode()
    record_lines.append('%s,sha256=%s,%d' % (info.filename, digest, len(data)))
with zipfile.ZipFile(setuptools_wheel, 'w', zipfile.ZIP_DEFLATED) as archive:
    for info, data in entries + added:
        if info.filename.endswith('.dist-info/RECORD'):
            data = data.rstrip(b'\n') + b'\n' + '\n'.join(record_lines).encode() + b'\n'
        archive.writestr(info, data)
PYTHON
}

fetch py27 bullseye python-pip-whl
merge_pkg_resources "$dir/py27"
fetch py38 bookworm python3-setuptools-whl python3-wheel-whl python3-pip-whl
fetch py312 unstable python3-setuptools-whl python3-wheel-whl python3-packaging-whl python3-pip-whl \
    python3-auditwheel python3-pyelftools
