# Helpers shared by the project's scripts: installing missing Debian packages, once.
# Sourced, not run.

# Runs a command as root: directly when we are root, through sudo otherwise.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

VELT_APT_UPDATED=${VELT_APT_UPDATED:-0}

# Installs those of the named Debian packages that are not installed yet; installs
# nothing (and asks no registry) when all are present. The package lists are updated once
# per run: test.sh runs each step in a subshell, so it names a file (VELT_APT_STAMP) that
# tells the later steps the update was done.
need_packages() {
    local missing=() package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep 'install ok installed' > /dev/null; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    if [ "$VELT_APT_UPDATED" -eq 0 ] && ! [ -e "${VELT_APT_STAMP:-/nonexistent}" ]; then
        as_root apt-get update -qq
        VELT_APT_UPDATED=1
        if [ -n "${VELT_APT_STAMP:-}" ]; then touch "$VELT_APT_STAMP"; fi
    fi
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The packages every build of the project needs on Linux. velthost's --json output uses
# nlohmann-json (also in the Windows build); libedit gives its prompt line editing.
need_build_packages() {
    need_packages cmake ninja-build g++ make pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev \
        nlohmann-json3-dev libedit-dev
}

# Generates a locale (for example de_DE.UTF-8) unless the system already has it.
need_locale() {
    local locale=$1 charset=${1#*.}
    local normalized
    normalized=$(echo "$locale" | sed 's/UTF-8/utf8/')
    if locale -a 2>/dev/null | grep -x "$normalized" > /dev/null; then return 0; fi
    need_packages locales
    if ! grep -q "^$locale $charset" /etc/locale.gen 2>/dev/null; then
        echo "$locale $charset" | as_root tee -a /etc/locale.gen >/dev/null
    fi
    as_root locale-gen "$locale" >/dev/null
}
