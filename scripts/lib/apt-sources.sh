# shellcheck shell=bash
# The machine's own apt sources, read and rewritten, so that nothing in the project names a
# mirror: a machine behind a local mirror or a proxy fetches through it.

# Prints the machine's source files: its sources.list and the *.list and *.sources files of its
# sources.list.d, where apt's configuration puts them.
zelk_apt_source_files() {
    local list parts
    eval "$(apt-config shell list Dir::Etc::SourceList/f parts Dir::Etc::SourceParts/d)"
    if [ -f "$list" ]; then echo "$list"; fi
    find "$parts" -maxdepth 1 -type f \( -name '*.list' -o -name '*.sources' \) 2>/dev/null | sort
}

# Prints a deb822 deb-src entry for each enabled deb entry of the machine's sources that serves
# FROM (default: SUITE), for SUITE alone (default: the release's codename): URIs, Components,
# Signed-By and the entry's other options as configured. Another Debian release of the same
# archive is SUITE with FROM the release's codename: same mirror, same keyring. Fails when no
# entry serves FROM.
#   zelk_deb_src_sources [SUITE [FROM]] > DIR/sources.list.d/NAME.sources
zelk_deb_src_sources() {
    local suite="${1:-}" from="${2:-}" file entries
    if [ -z "$suite" ]; then
        # shellcheck source=/dev/null
        suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    fi
    from=${from:-$suite}
    entries=$(while IFS= read -r file; do
        case "$file" in
            *.sources) _zelk_deb822_to_deb_src "$from" "$suite" < "$file" ;;
            *) _zelk_one_line_to_deb_src "$from" "$suite" < "$file" ;;
        esac
    done < <(zelk_apt_source_files))
    if [ -z "$entries" ]; then
        echo "no apt source of this machine serves '$from' (Types: deb)" >&2
        return 1
    fi
    printf '%s\n' "$entries"
}

# deb822 stanzas on stdin: fields are case-insensitive, a line starting with a blank continues
# the field before it (an inline Signed-By key), '#' starts a comment line.
_zelk_deb822_to_deb_src() { # FROM SUITE
    awk -v from="$1" -v suite="$2" '
        function has(list, word,   i, n, w) {
            n = split(list, w, /[ \t]+/)
            for (i = 1; i <= n; i++) if (w[i] == word) return 1
            return 0
        }
        function flush(   i) {
            if (n && has(value["types"], "deb") && tolower(value["enabled"]) != "no" &&
                has(value["suites"], from)) {
                print "Types: deb-src"
                print "Suites: " suite
                for (i = 1; i <= n; i++)
                    if (key[i] != "types" && key[i] != "suites" && key[i] != "enabled")
                        print text[i]
                print ""
            }
            n = 0; delete value
        }
        /^#/ { next }
        /^[ \t]*$/ { flush(); next }
        /^[ \t]/ { if (n) { text[n] = text[n] "\n" $0 }; next }
        {
            name = tolower(substr($0, 1, index($0, ":") - 1))
            key[++n] = name; text[n] = $0
            value[name] = substr($0, index($0, ":") + 1)
            gsub(/[ \t]+/, " ", value[name]); gsub(/^ | $/, "", value[name])
        }
        END { flush() }'
}

# One-line entries on stdin: "deb [option=value ...] URI SUITE COMPONENT...". The options that
# matter to a source index carry over: signed-by, trusted, check-valid-until.
_zelk_one_line_to_deb_src() { # FROM SUITE
    awk -v from="$1" -v suite="$2" '
        /^[ \t]*deb[ \t]/ {
            line = $0; sub(/#.*/, "", line)
            options = ""
            if (match(line, /\[[^]]*\]/)) {
                options = substr(line, RSTART + 1, RLENGTH - 2)
                line = substr(line, 1, RSTART - 1) " " substr(line, RSTART + RLENGTH)
            }
            n = split(line, word, /[ \t]+/)
            first = (word[1] == "") ? 2 : 1
            if (word[first + 2] != from) next
            print "Types: deb-src"
            print "URIs: " word[first + 1]
            print "Suites: " suite
            components = ""
            for (i = first + 3; i <= n; i++) if (word[i] != "") components = components " " word[i]
            print "Components:" components
            m = split(options, option, /[ \t]+/)
            for (i = 1; i <= m; i++) {
                split(option[i], pair, "=")
                if (pair[1] == "signed-by") print "Signed-By: " pair[2]
                if (pair[1] == "trusted") print "Trusted: " pair[2]
                if (pair[1] == "check-valid-until") print "Check-Valid-Until: " pair[2]
            }
            print ""
        }'
}
