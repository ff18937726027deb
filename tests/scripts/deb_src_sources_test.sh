#!/usr/bin/env bash
# zelk_deb_src_sources on apt configurations of our own (APT_CONFIG): which of the machine's
# entries become deb-src, as apt itself reads the result (update --print-uris, no download), and
# what each carries over. Prints a line per case; exits 1 when any failed.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source=scripts/lib/apt-sources.sh
source "$ROOT/scripts/lib/apt-sources.sh"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

failed=0
report() { # NAME OK DETAILS
    if [ "$2" = 1 ]; then echo "ok   $1"; else printf 'FAIL %s\n%s\n' "$1" "$3"; failed=1; fi
}

# A machine of the case: its sources.list and sources.list.d/ from the here-document's
# "== FILE" sections.
machine() {
    local file="" line
    rm -rf "${WORK:?}/etc" "$WORK/out" "$WORK/lists"
    mkdir -p "$WORK/etc/sources.list.d" "$WORK/out" "$WORK/lists/partial"
    while IFS= read -r line; do
        if [[ "$line" == "== "* ]]; then file="$WORK/etc/${line#== }"; : > "$file"; continue; fi
        printf '%s\n' "$line" >> "$file"
    done
    printf 'Dir::Etc::SourceList "%s";\nDir::Etc::SourceParts "%s";\n' \
        "$WORK/etc/sources.list" "$WORK/etc/sources.list.d" > "$WORK/apt.conf"
}

# The Sources indexes apt would fetch for the derived entries, one "URI" per line. SUITES holds
# zelk_deb_src_sources' arguments.
SUITES=(bookworm)
derived_indexes() {
    APT_CONFIG="$WORK/apt.conf" zelk_deb_src_sources "${SUITES[@]}" > "$WORK/out/derived.sources"
    apt-get -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$WORK/out" \
        -o "Dir::State::Lists=$WORK/lists" -o Debug::NoLocking=1 update --print-uris |
        sed -n "s|^'\([^']*/source/Sources\)[^']*'.*|\1|p" | sort
}

check() { # NAME EXPECTED_INDEXES (machine on stdin)
    local printed
    machine
    printed=$(derived_indexes 2>&1 | tr '\n' ' ')
    report "$1" "$([ "$printed" = "$2 " ] && echo 1)" "     printed:  $printed
     expected: $2"
}

check "deb822: each enabled deb entry serving the suite, with that suite alone" \
    "http://a/debian/dists/bookworm/main/source/Sources http://b/debian/dists/bookworm/contrib/source/Sources http://b/debian/dists/bookworm/main/source/Sources" <<'EOF_'
== sources.list.d/debian.sources
Types: deb
# a comment
URIs: http://a/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://a/debian-security
Suites: bookworm-security
Components: main

types: deb deb-src
uris: http://b/debian
suites: bookworm
components: main contrib
EOF_

check "deb822: disabled entries and deb-src ones are left out" \
    "http://c/debian/dists/bookworm/main/source/Sources" <<'EOF_'
== sources.list.d/a.sources
Types: deb
URIs: http://off/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb-src
URIs: http://src/debian
Suites: bookworm
Components: main
== sources.list.d/b.sources
Types: deb
URIs: http://c/debian
Suites: bookworm
Components: main
EOF_

check "one-line entries, with options and a comment" \
    "http://d/debian/dists/bookworm/main/source/Sources http://d/debian/dists/bookworm/non-free/source/Sources http://e/debian/dists/bookworm/main/source/Sources" <<'EOF_'
== sources.list
# deb http://commented/debian bookworm main
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://d/debian bookworm main non-free # mirror
deb-src http://src/debian bookworm main
deb http://d/debian bookworm-updates main
== sources.list.d/e.list
  deb http://e/debian bookworm main
EOF_

# Another release of the same archive: the entries serving the machine's release, one-line and
# deb822 alike, with the other suite in place of it; an entry serving only the other suite is
# not the machine's mirror for the release and stays out.
SUITES=(trixie bookworm)
check "another suite from the release's entries" \
    "http://a/debian/dists/trixie/main/source/Sources http://d/debian/dists/trixie/main/source/Sources" <<'EOF_'
== sources.list.d/debian.sources
Types: deb
URIs: http://a/debian
Suites: bookworm bookworm-updates
Components: main

Types: deb
URIs: http://t/debian
Suites: trixie
Components: main
== sources.list
deb http://d/debian bookworm main
EOF_
SUITES=(bookworm)

# What an entry carries over: its keyring, inline or a file, and its other options.
machine <<'EOF_'
== sources.list.d/k.sources
Types: deb
URIs: http://k/debian
Suites: bookworm
Components: main
Check-Valid-Until: no
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBF
 -----END PGP PUBLIC KEY BLOCK-----
== sources.list
deb [signed-by=/k.gpg trusted=yes] http://l/debian bookworm main
EOF_
derived=$(APT_CONFIG="$WORK/apt.conf" zelk_deb_src_sources bookworm)
for line in "Check-Valid-Until: no" "Signed-By:" " mQINBF" " -----END PGP PUBLIC KEY BLOCK-----" \
            "Signed-By: /k.gpg" "Trusted: yes"; do
    grep -qxF -- "$line" <<< "$derived" || missing="${missing:-} '$line'"
done
report "the keyring and the entry's options carry over" "$([ -z "${missing:-}" ] && echo 1)" \
    "     missing:${missing:-}
$derived"

machine <<'EOF_'
== sources.list.d/other.sources
Types: deb
URIs: http://a/debian
Suites: trixie
Components: main
EOF_
if error=$(APT_CONFIG="$WORK/apt.conf" zelk_deb_src_sources bookworm 2>&1 >/dev/null); then
    report "no entry serves the suite: an error" 0 "     it succeeded"
else
    report "no entry serves the suite: an error" \
        "$([[ "$error" == *"serves 'bookworm'"* ]] && echo 1)" "     said: $error"
fi
exit $failed
