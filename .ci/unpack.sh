# Sourced by the steps that take interpreters from ../shared (15-interpreters.sh,
# 19-python3-shared.sh, 19-python3-tsan.sh, 35-wine.sh; release/make.sh).
#
# unpack ARCHIVE DIR [FOLDER]: unpacks ARCHIVE (.tar.xz) into DIR once, and
# again only when the archive changed (its sha256 is kept beside it, in
# NAME.unpacked); FOLDER is the folder it unpacks to, where that is not the
# archive's own name.
unpack() {
    local archive=$1 dir=$2 name stamp
    name=$(basename "$archive" .tar.xz)
    local folder=${3:-$name}
    stamp=$(sha256sum "$archive" | cut -d' ' -f1)
    if [[ "$(cat "$dir/$name.unpacked" 2>/dev/null)" != "$stamp" ]]; then
        rm -rf "${dir:?}/$folder" "$dir/$name.unpacked"
        tar -xJf "$archive" -C "$dir"
        echo "$stamp" >"$dir/$name.unpacked"
    fi
}
