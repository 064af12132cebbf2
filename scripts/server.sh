#!/bin/bash
# Sets up the computer that holds a shop's data on a PostgreSQL 15 server, in one command:
# installs the server when missing and starts it, makes the shop's role (with a generated
# password) and its empty database, which the first workstation fills with 新建数据库 or with
# the shop's file (把数据文件迁移到服务器…), and opens the server to the shop's network only
# when asked (--network). Prints what each workstation needs. Running it again changes
# nothing and says what is there, but for the shop's objects another role owns (below).
#
# The address the workstations are told must be one of this computer's, or the server could
# not listen there. A restart (a new listen_addresses) is said first, with the programs
# connected to the shop's database, which reconnect by themselves; from a terminal it asks
# when there are some. After the restart every address printed is checked to answer: where
# one does not, listen_addresses and pg_hba.conf are put back as they were and it stops.
#
# What it makes carries a mark (the comment of the role and of the database), and it never
# touches a role or database without it. The shop's objects in its database that another role
# owns (a restore made as the superuser) go to the shop's role, which every login needs. The password is said once, when it is made or reset.
# shellcheck disable=SC2015  # "a && b || bad": bad when either test fails
set -euo pipefail
umask 077

MARK='made by shiyuntong scripts/server.sh'
HBA_NOTE='# shiyuntong: the shop'"'"'s computers (scripts/server.sh)'

role=shop
database=shiyuntong
network=
address=
reset=0
install=1
pghost=/var/run/postgresql
pgport=5432
superuser=postgres
given=("$@")

usage() {
    cat <<'EOF'
Usage: scripts/server.sh [options]
Sets up this computer as the shop's database server (run as root or through sudo).

  --user NAME          the shop's role (default shop)
  --database NAME      the shop's database (default shiyuntong)
  --network CIDR       let the shop's computers in from this network, e.g. 192.168.1.0/24
                       (a line in pg_hba.conf, listen_addresses); without it the server
                       stays closed to other computers
  --address ADDR       this server's address that the workstations use (default: its own
                       address within --network, else localhost)
  --reset-password     give the role a new password and print it
  --no-install         use a running server as it is (no apt, no start, no restart):
    --pghost DIR         its socket folder (default /var/run/postgresql)
    --pgport N           its port (default 5432)
    --superuser NAME     the superuser to connect as (default postgres)
  -h, --help           this text

Names are lower-case letters, digits and underscores, not beginning with a digit.
EOF
}

bad() {
    echo "server.sh: $*" >&2
    echo "See scripts/server.sh --help" >&2
    exit 2
}
die() {
    echo "server.sh: $*" >&2
    exit 1
}

while [ $# -gt 0 ]; do
    opt=$1
    case "$opt" in
    -h | --help)
        usage
        exit 0
        ;;
    --reset-password) reset=1 ;;
    --no-install) install=0 ;;
    --user | --database | --network | --address | --pghost | --pgport | --superuser)
        [ $# -ge 2 ] || bad "$opt needs a value"
        val=$2
        shift
        case "$opt" in
        --user) role=$val ;;
        --database) database=$val ;;
        --network) network=$val ;;
        --address) address=$val ;;
        --pghost) pghost=$val ;;
        --pgport) pgport=$val ;;
        --superuser) superuser=$val ;;
        esac
        ;;
    *) bad "unknown option: $opt" ;;
    esac
    shift
done

# Names go into SQL as identifiers and into pg_hba.conf and ~/.pgpass as words.
plain_name() {
    [[ $1 =~ ^[a-z_][a-z0-9_]{0,62}$ ]] && [[ $1 != pg_* ]]
}
plain_name "$role" || bad "role name not allowed: '$role' (lower-case letters, digits and underscores, not beginning with a digit or pg_)"
plain_name "$database" || bad "database name not allowed: '$database' (lower-case letters, digits and underscores, not beginning with a digit or pg_)"
case "$role" in public | none) bad "role name not allowed: '$role'" ;; esac
plain_name "$superuser" || [[ $superuser =~ ^[A-Za-z_][A-Za-z0-9_]{0,62}$ ]] || bad "superuser name not allowed: '$superuser'"
[[ $pgport =~ ^[0-9]{1,5}$ ]] && [ "$pgport" -ge 1 ] && [ "$pgport" -le 65535 ] || bad "port not allowed: '$pgport'"
[[ $pghost == /* && $pghost != *[[:space:]]* ]] || bad "--pghost must be a socket folder (an absolute path): '$pghost'"
if [ -n "$address" ]; then
    [[ $address =~ ^[A-Za-z0-9]([A-Za-z0-9.-]{0,252}[A-Za-z0-9])?$ || $address =~ ^[0-9A-Fa-f:]*:[0-9A-Fa-f:.]*$ ]] ||
        bad "address not allowed: '$address' (a host name or an IP address)"
fi

ip4_int() { # dotted quad -> integer
    local IFS=.
    # shellcheck disable=SC2086
    set -- $1
    echo $(((10#$1 << 24) | (10#$2 << 16) | (10#$3 << 8) | 10#$4))
}
int_ip4() {
    echo "$((($1 >> 24) & 255)).$((($1 >> 16) & 255)).$((($1 >> 8) & 255)).$(($1 & 255))"
}
# Whether IPv4 address $1 lies within network $2 (a.b.c.d/n).
in_net4() {
    local net=${2%/*} bits=${2#*/} mask
    mask=$(((0xFFFFFFFF << (32 - bits)) & 0xFFFFFFFF))
    [ $(($(ip4_int "$1") & mask)) -eq $(($(ip4_int "$net") & mask)) ]
}

# The network as pg_hba.conf takes it: an IPv4 one with its host bits cleared; a network of
# the whole world is no shop's network.
if [ -n "$network" ]; then
    if [[ $network =~ ^([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3})/([0-9]{1,2})$ ]]; then
        for i in 1 2 3 4; do
            [ $((10#${BASH_REMATCH[$i]})) -le 255 ] || bad "not a network: '$network'"
        done
        bits=$((10#${BASH_REMATCH[5]}))
        [ "$bits" -ge 8 ] && [ "$bits" -le 32 ] || bad "not a local network: '$network' (the prefix must be 8 to 32)"
        mask=$(((0xFFFFFFFF << (32 - bits)) & 0xFFFFFFFF))
        network="$(int_ip4 $(($(ip4_int "${network%/*}") & mask)))/$bits"
    elif [[ $network =~ ^[0-9A-Fa-f:]*:[0-9A-Fa-f:]*/([0-9]{1,3})$ ]]; then
        bits=$((10#${BASH_REMATCH[1]}))
        [ "$bits" -ge 48 ] && [ "$bits" -le 128 ] || bad "not a local network: '$network' (the prefix must be 48 to 128)"
        network=${network,,}
    else
        bad "not a network: '$network' (write it as 192.168.1.0/24)"
    fi
fi

# This computer's address within a network, for the workstations.
own_address_in() {
    local a
    [[ $1 =~ ^[0-9]{1,3}(\.[0-9]{1,3}){3}/[0-9]{1,2}$ ]] || return 1
    for a in $(hostname -I 2>/dev/null); do
        [[ $a =~ ^[0-9.]+$ ]] && in_net4 "$a" "$1" && {
            echo "$a"
            return 0
        }
    done
    return 1
}
if [ -n "$network" ] && [ -z "$address" ]; then
    address=$(own_address_in "$network") ||
        bad "this computer has no address in $network: give the one the workstations use with --address"
fi

# This computer's addresses, one a line.
own_addresses() {
    if command -v ip >/dev/null; then
        ip -o addr show 2>/dev/null | awk '{ sub(/\/.*/, "", $4); print $4 }'
    else
        hostname -I 2>/dev/null | tr ' ' '\n'
        printf '127.0.0.1\n::1\n'
    fi
}
# Whether a server on this computer can listen on $1: one of its addresses (the loopback's
# whole 127.0.0.0/8), or a name for one of them.
can_listen_on() {
    local a ips own
    case "$1" in localhost | '*') return 0 ;; esac
    if [[ $1 =~ ^[0-9.]+$ || $1 == *:* ]]; then
        ips=$1
    else
        ips=$(getent ahosts "$1" 2>/dev/null | awk '{ print $1 }' | sort -u)
    fi
    own=$(own_addresses)
    for a in $ips; do
        [[ $a =~ ^127\.[0-9]+\.[0-9]+\.[0-9]+$ ]] && return 0
        grep -qixF -- "$a" <<<"$own" && return 0
    done
    return 1
}
if [ -n "$address" ] && ! can_listen_on "$address"; then
    bad "this computer has no address $address, so the server could not listen there (its addresses: $(own_addresses | tr '\n' ' ' | sed 's/ $//')): give one of them with --address"
fi

# ---- the server itself ----

if [ "$install" = 1 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || die "run it as root"
        exec sudo -- "$0" "${given[@]}"
    fi
    missing=
    for p in postgresql postgresql-contrib; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    if [ -n "$missing" ]; then
        echo "Installing$missing..."
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q
        # shellcheck disable=SC2086
        apt-get install -y -q --no-install-recommends $missing
    fi
    line=$(pg_lsclusters -h 2>/dev/null | awk '$1 == "15" && $2 == "main"')
    if [ -z "$line" ]; then
        echo "Making the PostgreSQL 15 cluster 'main'..."
        pg_createcluster --locale C.UTF-8 15 main >/dev/null
        line=$(pg_lsclusters -h | awk '$1 == "15" && $2 == "main"')
    fi
    pgport=$(echo "$line" | awk '{print $3}')
    server_log=$(echo "$line" | awk '{print $7}')
    if [[ $(echo "$line" | awk '{print $4}') != online* ]]; then
        echo "Starting PostgreSQL 15..."
        pg_ctlcluster 15 main start
    fi
    pghost=/var/run/postgresql
    superuser=postgres
fi

# psql as the superuser; as root through the system user of that name when there is one
# (peer login on the socket). SQL comes on stdin, names as psql variables.
runas=
if [ "$(id -u)" -eq 0 ] && [ "$superuser" != root ] && id -u "$superuser" >/dev/null 2>&1; then
    runas=$superuser
fi
sql() {
    local db=$1
    shift
    local cmd=(psql -X -q -A -t -v ON_ERROR_STOP=1 -h "$pghost" -p "$pgport" -U "$superuser" -d "$db"
        -v role="$role" -v db="$database" -v mark="$MARK" "$@")
    if [ -n "$runas" ]; then
        (cd / && runuser -u "$runas" -- "${cmd[@]}")
    else
        "${cmd[@]}"
    fi
}

# One look at the server: who we are on it, its version, the extensions the schema needs,
# its files and port, and the role and database of these names.
state=$(sql postgres <<'SQL'
select concat_ws('|',
  (select rolsuper from pg_roles where rolname = current_user),
  current_setting('server_version_num'),
  (select count(*) from pg_available_extensions where name in ('citext', 'pg_trgm')),
  current_setting('hba_file'),
  current_setting('port'),
  coalesce((select case when shobj_description(oid, 'pg_authid') = :'mark' then 'ours' else 'other' end
            from pg_roles where rolname = :'role'), ''),
  coalesce((select case when shobj_description(oid, 'pg_database') is distinct from :'mark' then 'other'
                        when pg_get_userbyid(datdba) <> :'role' then 'owner ' || pg_get_userbyid(datdba)
                        else 'ours' end
            from pg_database where datname = :'db'), ''),
  -- The program's connections to the shop's database: each holds the program's open mark,
  -- the shared advisory lock 0x5359540002 (src/core/data/openmarks.cpp).
  (select count(distinct l.pid) from pg_locks l join pg_database d on d.oid = l.database
    where d.datname = :'db' and l.locktype = 'advisory' and l.granted
      and l.classid = 83 and l.objid = 1498677250 and l.objsubid = 1));
SQL
) || die "cannot connect to the server as $superuser (socket folder $pghost, port $pgport)"
IFS='|' read -r is_super version extensions hba_file port role_state db_state programs <<<"$state"
[ "$is_super" = t ] || die "$superuser is not a superuser of the server"
[ "$version" -ge 150000 ] || die "the server is older than PostgreSQL 15"
[ "$extensions" = 2 ] || die "the server lacks the extensions citext and pg_trgm: install postgresql-contrib"

[ "$role_state" != other ] ||
    die "a role '$role' exists and was not made by this script: it is left as it is (choose another --user)"
case "$db_state" in
other) die "a database '$database' exists and was not made by this script: it is left as it is (choose another --database)" ;;
owner*) die "the database '$database' belongs to the role '${db_state#owner }', not '$role': it is left as it is" ;;
esac

# ---- the shop's network ----
# Before the role and the database: a network the server cannot take changes nothing.

hba_line="host all $role $network scram-sha-256"
hba_changed=0
hba_backup=
restart_note=
if [ -n "$network" ]; then
    [ -f "$hba_file" ] || die "cannot find the server's pg_hba.conf ($hba_file) on this computer"
    hba_has=0
    awk -v r="$role" -v n="$network" '$1 ~ /^host(ssl)?$/ && $3 == r && $4 == n { found = 1 } END { exit !found }' "$hba_file" && hba_has=1
    # listen_addresses as the server reads it at its next start (the last one of the files
    # wins; one that waits for a restart counts), and as postgresql.auto.conf has it, to be
    # put back.
    listening=$(sql postgres <<<"select concat_ws('|',
        coalesce((select setting from pg_file_settings where name = 'listen_addresses' order by seqno desc limit 1), 'localhost'),
        (select 'set ' || setting from pg_file_settings where name = 'listen_addresses'
           and sourcefile = current_setting('data_directory') || '/postgresql.auto.conf' order by seqno desc limit 1))")
    IFS='|' read -r listen auto_listen <<<"$listening"
    covered=0
    IFS=, read -r -a parts <<<"$listen"
    for p in "${parts[@]}"; do
        p=$(echo "$p" | tr -d '[:space:]')
        if [ "$p" = '*' ] || [ "${p,,}" = "${address,,}" ]; then covered=1; fi
    done
    new_listen=
    if [ "$covered" = 0 ]; then
        if [ -n "$(echo "$listen" | tr -d '[:space:]')" ]; then new_listen="$listen,$address"; else new_listen=$address; fi
    fi

    # A restart cuts every program connected: said first, and asked from a terminal.
    if [ -n "$new_listen" ] && [ "$install" = 1 ]; then
        echo "PostgreSQL will be restarted so that it listens on $address."
        if [ "${programs:-0}" -gt 0 ]; then
            if [ "$programs" = 1 ]; then are="1 program is"; else are="$programs programs are"; fi
            echo "$are connected to the shop's database $database. The restart cuts their connections"
            echo "for a moment; they reconnect by themselves (a document being posted just then is not"
            echo "saved, and is posted with its next try)."
            if [ -t 0 ]; then
                read -r -p "Restart now? [y/N] " answer || answer=
                case "$answer" in
                y | Y | yes | YES) ;;
                *) die "nothing changed: run it again when the restart suits the shop" ;;
                esac
            else
                echo "(Not asked: not run from a terminal.)"
            fi
        else
            echo "No program is connected to the shop's database; any that connects reconnects by itself."
        fi
    fi

    if [ "$hba_has" = 1 ]; then
        echo "pg_hba.conf already lets $role in from $network."
    else
        [ -w "$hba_file" ] || die "cannot write $hba_file: run it as root"
        tmp=$(mktemp "$hba_file.XXXXXX")
        hba_backup="$tmp.old"
        trap 'rm -f "$tmp" "$hba_backup"' EXIT
        # Before the first rule: the first line that matches decides. The note heads the
        # script's lines once: a further network goes under it.
        awk -v note="$HBA_NOTE" -v line="$hba_line" '
            { lines[++n] = $0; if (!at && $0 == note) at = n }
            END {
                for (i = 1; i <= n; i++) {
                    if (at) {
                        print lines[i]
                        if (i == at) print line
                        continue
                    }
                    if (!done && lines[i] !~ /^[ \t]*(#|$)/) { print note; print line; done = 1 }
                    print lines[i]
                }
                if (!at && !done) { print note; print line }
            }' "$hba_file" >"$tmp"
        chmod --reference="$hba_file" "$tmp"
        chown --reference="$hba_file" "$tmp" 2>/dev/null || true
        cp -p "$hba_file" "$hba_backup"
        mv -f "$tmp" "$hba_file"
        n=$(grep -n -x -F -- "$hba_line" "$hba_file" | head -1 | cut -d: -f1)
        err=$(sql postgres -v n="$n" <<<"select error from pg_hba_file_rules where line_number = :n and error is not null")
        if [ -n "$err" ]; then
            mv -f "$hba_backup" "$hba_file"
            die "the server refuses the line '$hba_line' ($err); pg_hba.conf is left as it was"
        fi
        hba_changed=1
        echo "Added to $hba_file: $hba_line"
    fi

    # What this run changed, put back: listen_addresses as postgresql.auto.conf had it, and
    # pg_hba.conf.
    put_back() {
        [ "$hba_changed" = 0 ] || mv -f "$hba_backup" "$hba_file"
        if [ -n "$auto_listen" ]; then
            sql postgres -v listen="${auto_listen#set }" <<<"alter system set listen_addresses = :'listen'" >/dev/null
        else
            sql postgres <<<"alter system reset listen_addresses" >/dev/null
        fi || echo "server.sh: could not put listen_addresses back to '$listen': do it with ALTER SYSTEM" >&2
    }
    if [ -z "$new_listen" ]; then
        echo "The server listens on $address already (listen_addresses '$listen')."
    else
        sql postgres -v listen="$new_listen" <<<"alter system set listen_addresses = :'listen'" >/dev/null
        echo "Set listen_addresses to '$new_listen'."
        if [ "$install" = 1 ]; then
            if ! pg_ctlcluster 15 main restart; then
                # Up with what it listened on before, to put the setting back.
                pg_ctlcluster 15 main start -- -o "-c listen_addresses='$listen'" || true
                put_back
                pg_ctlcluster 15 main restart || true
                die "the server did not start again with listen_addresses '$new_listen' (see $server_log): listen_addresses and pg_hba.conf are put back as they were"
            fi
            echo "Restarted PostgreSQL 15."
            # Each address printed answers, or the settings go back.
            silent=
            IFS=, read -r -a parts <<<"$new_listen,$address"
            for p in $(printf '%s\n' "${parts[@]}" | tr -d '[:blank:]' | awk 'NF && $0 != "*" && !seen[$0]++'); do
                pg_isready -q -h "$p" -p "$port" -t 10 || silent="$silent $p"
            done
            if [ -n "$silent" ]; then
                put_back
                pg_ctlcluster 15 main restart || true
                die "the server does not listen on$silent after the restart (see $server_log): listen_addresses and pg_hba.conf are put back as they were and the server restarted with them"
            fi
        else
            restart_note="Restart the server so that it listens on $address (programs connected then reconnect by themselves)."
        fi
    fi
    [ "$hba_changed" = 0 ] || sql postgres <<<'select pg_reload_conf()' >/dev/null
fi

# ---- the role and the database ----

new_password() {
    local r
    r=$(head -c 48 /dev/urandom | base64 -w0 | tr -dc 'A-Za-z0-9')
    echo "${r:0:24}"
}
# The password reaches the server on psql's stdin, never on a command line, and the session
# keeps it out of the server's log.
set_password() { # $1: create or alter
    local verb=$1
    {
        printf '\\set pw %s\n' "$password"
        echo "begin;"
        echo "set local log_statement = 'none';"
        echo "set local log_min_duration_statement = -1;"
        echo "set local log_min_error_statement = panic;"
        echo "set local password_encryption = 'scram-sha-256';"
        if [ "$verb" = create ]; then
            echo "create role :\"role\" login nosuperuser nocreatedb nocreaterole noreplication password :'pw';"
            echo "comment on role :\"role\" is :'mark';"
        else
            echo "alter role :\"role\" password :'pw';"
        fi
        echo "commit;"
    } | sql postgres >/dev/null
}

password=
if [ -z "$role_state" ]; then
    password=$(new_password)
    set_password create
    echo "Made the role $role."
elif [ "$reset" = 1 ]; then
    password=$(new_password)
    set_password alter
    echo "Gave the role $role a new password: change the line in ~/.pgpass of every workstation."
else
    echo "The role $role is there (made by this script); its password is unchanged."
fi

if [ -z "$db_state" ]; then
    # As the program makes a shop's database: text compares by its bytes.
    sql postgres >/dev/null <<'SQL'
create database :"db" owner :"role" template template0 encoding 'UTF8' lc_collate 'C.UTF-8' lc_ctype 'C.UTF-8';
comment on database :"db" is :'mark';
SQL
    echo "Made the database $database, owned by $role."
else
    echo "The database $database is there (made by this script, owned by $role)."
    # A database restored as the superuser holds the shop's objects under that role: the shop's
    # role may read and write them but not make them the program's own, which every login does
    # (and refuses to do without them). They go to the shop's role; what an extension brought,
    # and a sequence that follows its table, stay as they are.
    objects=$(sql "$database" <<'SQL'
select format('alter %s %s owner to %I', case c.relkind when 'v' then 'view' when 'm' then 'materialized view'
         when 'S' then 'sequence' when 'f' then 'foreign table' else 'table' end, cast(c.oid as regclass), :'role')
  from pg_class c join pg_namespace n on n.oid = c.relnamespace
 where n.nspname = 'public' and c.relkind in ('r', 'p', 'v', 'm', 'S', 'f')
   and c.relowner <> (select oid from pg_roles where rolname = :'role')
   and not exists (select 1 from pg_depend d where d.classid = cast('pg_class' as regclass) and d.objid = c.oid
                   and d.deptype in ('a', 'i', 'e'))
union all
select format('alter %s %s owner to %I', case p.prokind when 'p' then 'procedure' when 'a' then 'aggregate' else 'function' end,
         cast(p.oid as regprocedure), :'role')
  from pg_proc p join pg_namespace n on n.oid = p.pronamespace
 where n.nspname = 'public' and p.proowner <> (select oid from pg_roles where rolname = :'role')
   and not exists (select 1 from pg_depend d where d.classid = cast('pg_proc' as regclass) and d.objid = p.oid and d.deptype = 'e');
SQL
)
    if [ -n "$objects" ]; then
        sed 's/$/;/' <<<"$objects" | sql "$database" >/dev/null
        echo "Gave the role $role the $(wc -l <<<"$objects") objects of the database that belonged to another role (a restore made as the superuser leaves them so)."
    fi
fi
filled=$(sql "$database" <<<"select to_regclass('public.t_jbsz') is not null")

# ---- what each workstation needs ----

nets=$(awk -v r="$role" '$1 ~ /^host(ssl)?$/ && $3 == r { print $4 }' "$hba_file" 2>/dev/null | sort -u | tr '\n' ' ')
if [ -z "$address" ]; then
    for n in $nets; do
        address=$(own_address_in "$n") && break
    done
    [ -n "$address" ] || address=localhost
fi
pgpass_host=${address//:/\\:}

echo
[ -z "$restart_note" ] || echo "$restart_note"
if [ -n "$nets" ]; then
    echo "Open to the shop's network: ${nets% }"
else
    echo "Only this computer may use it (scripts/server.sh --network 192.168.1.0/24 opens it to the shop's network)."
fi
if [ "$filled" = t ]; then
    echo "The database holds the shop."
else
    echo "The database is still empty: the first workstation fills it (step 3 below)."
fi
echo
if [ -n "$nets" ]; then
    echo "Each workstation (for the system user who runs the program):"
else
    echo "The program on this computer (for the system user who runs it):"
fi
cat <<EOF
  1. A line in ~/.pgpass, a file only that user may read (chmod 600 ~/.pgpass):
EOF
if [ -n "$password" ]; then
    echo "       $pgpass_host:$port:*:$role:$password"
else
    echo "       $pgpass_host:$port:*:$role:<the password printed when the role was made>"
    echo "     (scripts/server.sh --reset-password gives it a new one.)"
fi
cat <<EOF
  2. At the login, 数据库, 数据库服务器: 服务器地址 $address, 端口 $port, 数据库名 $database,
     用户名 $role, then 测试连接 and 确定.
EOF
if [ "$filled" != t ]; then
    cat <<EOF
  3. Once, on the first workstation, in that dialog, one of:
     - a new shop: 新建数据库, then log in as 系统管理员 (001);
     - a shop that has kept its data in a file: 把数据文件迁移到服务器… and its data.db (close
       every other program using that file first), then log in as before. The file is closed
       to postings from then on.
EOF
fi
