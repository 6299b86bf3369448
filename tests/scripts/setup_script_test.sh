#!/usr/bin/env bash
# Runs scripts/setup.sh against stand-ins for dpkg-query, apt-get, sudo and id placed first on PATH,
# so nothing is queried from or installed on this machine. The stand-in dpkg-query knows only the
# packages a case lists and answers like the real one: a line per known package in the requested
# format, "no packages found matching <name>" on stderr and exit code 1 for the others.
# Usage: setup_script_test.sh <setup.sh>
set -uo pipefail
setup=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin=$work/bin
mkdir -p "$bin"

cat >"$bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
# States come from $STANDIN_DIR/states, one "<package> <wanted> <error flag> <state>" a line;
# "*" as the package name gives every package that state.
set -u
echo "dpkg-query" >>"$STANDIN_DIR/calls"
format=
names=()
while [ $# -gt 0 ]; do
    case $1 in
        -W | --show) ;;
        -f=* | --showformat=*) format=${1#*=} ;;
        -f | --showformat) format=$2; shift ;;
        -*) echo "dpkg-query: error: unknown option $1" >&2; exit 2 ;;
        *) names+=("$1") ;;
    esac
    shift
done
[ -n "$format" ] || { echo "dpkg-query (stand-in): expected a --showformat" >&2; exit 2; }
unknown=()
for name in "${names[@]}"; do
    echo "$name" >>"$STANDIN_DIR/asked"
    status=$(awk -v name="$name" '$1 == name || $1 == "*" {$1 = ""; sub(/^ /, ""); print; exit}' \
        "$STANDIN_DIR/states")
    if [ -z "$status" ]; then
        unknown+=("$name")
        continue
    fi
    line=${format//'${Package}'/$name}
    line=${line//'${Status}'/$status}
    if [[ $line == *'${'* ]]; then
        echo "dpkg-query (stand-in): no answer for a field of '$format'" >&2
        exit 2
    fi
    printf '%b' "$line"
done
for name in "${unknown[@]}"; do
    echo "dpkg-query: no packages found matching $name" >&2
done
[ ${#unknown[@]} -eq 0 ]
EOF

cat >"$bin/apt-get" <<'EOF'
#!/usr/bin/env bash
# Records each call as "apt-get <root|user> frontend=<DEBIAN_FRONTEND> <arguments>" and fails the
# subcommand named by $STANDIN_APT_FAIL the way apt does.
set -u
who=user
if [ "$STANDIN_UID" -eq 0 ] || [ -n "${STANDIN_ELEVATED:-}" ]; then
    who=root
fi
echo "apt-get $who frontend=${DEBIAN_FRONTEND:-} $*" >>"$STANDIN_DIR/calls"
for argument in "$@"; do
    case $argument in
        -*) ;;
        *)
            if [ "$argument" = "${STANDIN_APT_FAIL:-}" ]; then
                echo "E: stand-in apt-get $argument failed" >&2
                exit 100
            fi
            break ;;
    esac
done
EOF

cat >"$bin/sudo" <<'EOF'
#!/usr/bin/env bash
echo "sudo" >>"$STANDIN_DIR/calls"
STANDIN_ELEVATED=1 exec "$@"
EOF

cat >"$bin/id" <<'EOF'
#!/usr/bin/env bash
[ "${1:-}" = -u ] || { echo "id (stand-in): only -u is known" >&2; exit 2; }
echo "$STANDIN_UID"
EOF
chmod +x "$bin"/*

failures=0
fail() {
    echo "FAIL [$case_name] $*"
    failures=$((failures + 1))
}

# run_case <name> <uid> <failing apt subcommand or ""> [setup.sh arguments...] < states
# Runs setup.sh once; leaves its exit code in $status and the stand-ins' records in $dir.
run_case() {
    case_name=$1
    local uid=$2 apt_fail=$3
    shift 3
    case_failures=$failures
    dir=$work/$case_name
    mkdir -p "$dir"
    cat >"$dir/states"
    : >"$dir/calls"
    : >"$dir/asked"
    PATH="$bin:$PATH" STANDIN_DIR=$dir STANDIN_UID=$uid STANDIN_APT_FAIL=$apt_fail \
        "$setup" "$@" >"$dir/stdout" 2>"$dir/stderr"
    status=$?
}

count_calls() { grep -c "^$1" "$dir/calls"; }

# Shows what the last case did when one of its checks failed.
show_output_on_failure() {
    [ "$failures" -eq "$case_failures" ] && return
    echo "--- calls:"; cat "$dir/calls"
    echo "--- stdout:"; cat "$dir/stdout"
    echo "--- stderr:"; cat "$dir/stderr"
}

# expect_installed <packages...>: one query, then apt-get update and apt-get install of exactly
# these packages in this order, both as root and non-interactive, and exit code 0.
expect_installed() {
    local expected="$*"
    [ "$status" -eq 0 ] || fail "exit code $status, expected 0"
    [ "$(count_calls dpkg-query)" -eq 1 ] || fail "expected exactly one dpkg-query call"
    local apt_calls
    apt_calls=$(grep '^apt-get' "$dir/calls")
    [ "$(wc -l <<<"$apt_calls")" -eq 2 ] || fail "expected two apt-get calls, got: $apt_calls"
    [[ $(sed -n 1p <<<"$apt_calls") =~ ^apt-get\ root\ frontend=[a-z]*\ update( |$) ]] ||
        fail "expected apt-get update as root first, got: $apt_calls"
    local install
    install=$(sed -n 2p <<<"$apt_calls")
    [[ $install =~ ^apt-get\ root\ frontend=noninteractive\ ([^ ].*\ )?install( |$) ]] ||
        fail "expected a non-interactive apt-get install as root second, got: $install"
    local -a words
    read -r -a words <<<"${install#* install}"
    local -a requested=() flags=()
    for word in "${words[@]}"; do
        case $word in -*) flags+=("$word") ;; *) requested+=("$word") ;; esac
    done
    [[ " ${flags[*]} " == *" -y "* ]] || fail "apt-get install would wait for a yes: ${flags[*]}"
    [ "${requested[*]}" = "$expected" ] ||
        fail "apt-get install asked for [${requested[*]}], expected [$expected]"
}

# 1. Every package present: one query, apt and sudo never called, nothing printed.
run_case all_present 1000 "" <<<"* install ok installed"
[ "$status" -eq 0 ] || fail "exit code $status, expected 0"
[ "$(count_calls dpkg-query)" -eq 1 ] || fail "expected exactly one dpkg-query call"
[ "$(count_calls apt-get)" -eq 0 ] || fail "apt-get called although every package is present"
[ "$(count_calls sudo)" -eq 0 ] || fail "sudo called although every package is present"
[ ! -s "$dir/stdout" ] || fail "printed something although every package is present"
mapfile -t packages <"$dir/asked"
count=${#packages[@]}
[ "$count" -ge 5 ] || fail "expected setup.sh to query its package list, it asked for ${count}"
[ $failures -eq 0 ] || { show_output_on_failure; exit 1; }

# A machine that knows some of the packages: the first and the last were never installed, one was
# removed leaving its configuration, one is half-installed and needs reinstalling, one is held.
mixed_states() {
    echo "${packages[1]} deinstall ok config-files"
    echo "${packages[2]} install reinstreq half-installed"
    echo "${packages[3]} hold ok installed"
    for package in "${packages[@]:4:count-5}"; do
        echo "$package install ok installed"
    done
}
mixed_missing=("${packages[0]}" "${packages[1]}" "${packages[2]}" "${packages[count-1]}")

# 2. Some packages missing, run as root: apt asked for exactly those.
run_case some_missing_as_root 0 "" < <(mixed_states)
expect_installed "${mixed_missing[@]}"
[ "$(count_calls sudo)" -eq 0 ] || fail "sudo used although running as root"
grep -q "dpkg-query: no packages found" "$dir/stderr" &&
    fail "the expected 'no packages found' of dpkg-query reached the user"
show_output_on_failure

# 3. The same as a user: apt runs through sudo.
run_case some_missing_as_user 1000 "" < <(mixed_states)
expect_installed "${mixed_missing[@]}"
[ "$(count_calls sudo)" -eq 2 ] || fail "expected both apt-get calls through sudo"
show_output_on_failure

# 4. A fresh machine where dpkg never heard of any of them: all are installed.
run_case fresh_machine 1000 "" </dev/null
expect_installed "${packages[@]}"
show_output_on_failure

# 5, 6. apt failing stops the set-up with apt's message and a non-zero exit code.
for subcommand in update install; do
    run_case "apt_${subcommand}_fails" 0 "$subcommand" < <(mixed_states)
    [ "$status" -ne 0 ] || fail "exit code 0 although apt-get $subcommand failed"
    grep -q "E: stand-in apt-get $subcommand failed" "$dir/stderr" ||
        fail "apt's message did not reach the user"
    [ "$subcommand" = install ] || [ "$(count_calls "apt-get root frontend=[a-z]* .*install")" -eq 0 ] ||
        fail "apt-get install ran after apt-get update failed"
    show_output_on_failure
done

# 7. "all" is what no argument asks for.
run_case all_named 1000 "" all <<<"* install ok installed"
mapfile -t all_named <"$dir/asked"
[ "$status" -eq 0 ] || fail "exit code $status, expected 0"
[ "${all_named[*]}" = "${packages[*]}" ] || fail "\"all\" asked for [${all_named[*]}], not the default list"
show_output_on_failure

# 8. The demo's set: a part of the full list, without the test command's tools, and on a fresh
# machine exactly that part is installed.
run_case demo_present 1000 "" demo <<<"* install ok installed"
mapfile -t demo_set <"$dir/asked"
[ "$status" -eq 0 ] || fail "exit code $status, expected 0"
[ ${#demo_set[@]} -ge 5 ] && [ ${#demo_set[@]} -lt "$count" ] ||
    fail "the demo's set has ${#demo_set[@]} packages of the full list's $count"
for package in "${demo_set[@]}"; do
    [[ " ${packages[*]} " == *" $package "* ]] || fail "$package is in the demo's set but not in the full list"
done
for package in libgtest-dev libbenchmark-dev xvfb wine emscripten chromium-headless-shell firefox-esr clang; do
    [[ " ${packages[*]} " == *" $package "* ]] || fail "the full list lacks $package"
    [[ " ${demo_set[*]} " != *" $package "* ]] || fail "the demo's set installs the tests' $package"
done
show_output_on_failure
run_case demo_fresh_machine 1000 "" demo </dev/null
expect_installed "${demo_set[@]}"
show_output_on_failure

# 9. An unknown set: a usage line, exit code 2, nothing queried or installed.
run_case unknown_set 0 "" everything <<<"* install ok installed"
[ "$status" -eq 2 ] || fail "exit code $status, expected 2"
grep -q "usage:" "$dir/stderr" || fail "no usage line"
[ ! -s "$dir/calls" ] || fail "something was called: $(cat "$dir/calls")"
show_output_on_failure

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "setup.sh: all cases passed"
