#!/usr/bin/env bash
# Runs the job-array recipe examples/slurm/latticefiller-array.sh on a real Slurm over the real
# files of tests/data/real and checks what it did against a local latticefiller-batch run of the
# same files: every file in exactly one task's summary, the joined summary and every output equal
# to the local run's, and each task's state and exit code the ones the batch's exit statuses give.
# Then it submits the same array again and checks that the completed files are not converted again
# and that the rows of the files that did not complete are kept.
#
# By default it starts a one-node Slurm of its own on this machine (munged, slurmctld and slurmd,
# as root, from a configuration in a temporary folder; nothing outside it is changed) and stops it
# at the end. With --external it submits to the cluster this machine already uses (a login node):
#
#   tests/slurm/job_array_test.sh [options] [BUILD_DIR] [-- SBATCH_OPTIONS...]
#
#   BUILD_DIR          the build folder holding latticefiller-batch (default: build/ in the
#                      repository)
#   --external         submit to the existing cluster; start no daemons
#   --first-only       only the first submission (no resubmission checks)
#   --work-dir DIR     where the job's folder is made (default: BUILD_DIR). On a cluster it must
#                      be on a file system the compute nodes share, as must BUILD_DIR and the
#                      repository
#   --timeout SECONDS  how long to wait for each array (default: 120 here, 3600 with --external)
#   --keep             keep the job's folder (and the daemons' logs) for inspection
#   SBATCH_OPTIONS     given to sbatch before the recipe, e.g. -- --partition=short --account=chem
#                      (sbatch also reads SBATCH_PARTITION, SBATCH_ACCOUNT and the like itself);
#                      not --array: the shares are counted from the recipe's own
#
# Exit status: 0 when every check passed, 1 when one failed, 2 when the test could not run (a
# daemon did not start, an array did not end in time, a usage error).
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
recipe="$repo/examples/slurm/latticefiller-array.sh"
data="$repo/tests/data/real"

# The usage text above, on standard output for --help, else on standard error with status 2.
usage() {
  sed -n '/^#   tests\/slurm/,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//' >&"${1:-2}"
  exit $((${1:-2} == 1 ? 0 : 2))
}

external=0 first_only=0 keep=0 work_base="" timeout="" build=""
sbatch_options=()
while [ $# -gt 0 ]; do
  case "$1" in
  --external) external=1 ;;
  --first-only) first_only=1 ;;
  --keep) keep=1 ;;
  --work-dir) [ $# -ge 2 ] || usage; work_base=$2; shift ;;
  --timeout) [ $# -ge 2 ] || usage; timeout=$2; shift ;;
  --) shift; sbatch_options=("$@"); break ;;
  -h | --help) usage 1 ;;
  -*) echo "Unknown option $1" >&2; usage ;;
  *) [ -z "$build" ] || usage; build=$1 ;;
  esac
  shift
done
build=$(cd "${build:-$repo/build}" && pwd) || exit 2
work_base=$(cd "${work_base:-$build}" && pwd) || exit 2
timeout=${timeout:-$([ "$external" = 1 ] && echo 3600 || echo 120)}
[[ "$timeout" =~ ^[0-9]+$ ]] || usage

if [ ! -x "$build/latticefiller-batch" ]; then
  echo "No latticefiller-batch in $build: build it first" >&2
  exit 2
fi
for program in sbatch scontrol scancel; do
  command -v "$program" > /dev/null || { echo "$program is not installed" >&2; exit 2; }
done

started=$SECONDS
say() { printf '[%3ds] %s\n' $((SECONDS - started)) "$*"; }
die() { say "cannot test: $*" >&2; exit 2; }

# ---------------------------------------------------------------------------------------------
# Clean-up, on every way out: stop the daemons by their pids and what they left running, or on a
# cluster of others cancel the array still running. Every wait is bounded, and nothing waits on
# munged once it is gone (an outer time-out signals the daemons too).

daemon_dir="" cluster_marker="" node="" node_name="" munged_pid="" slurmctld_pid="" slurmd_pid=""
work="" waiting=0 job_ids=()

alive() { [ -n "$1" ] && kill -0 "$1" 2> /dev/null; }

stop_daemon() {
  local pid=$1 tenths=0
  alive "$pid" || return 0
  kill -TERM "$pid" 2> /dev/null || true
  while alive "$pid" && [ $tenths -lt 50 ]; do
    sleep 0.1
    tenths=$((tenths + 1))
  done
  alive "$pid" && kill -KILL "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null || true
}

# An array still running on a cluster of others when the test ends is cancelled (one started here
# goes with its daemons).
cancel_jobs() {
  local id
  [ "$waiting" = 1 ] && [ "$external" = 1 ] || return 0
  for id in "${job_ids[@]}"; do
    timeout 5 scancel "$id" 2> /dev/null || true
  done
}

# What the cluster started and left behind once its daemons are gone (a job step's slurmstepd
# outlives slurmd and ignores SIGTERM) carries the marker the daemons and the jobs were given.
kill_strays() {
  local environ pid
  [ -n "$daemon_dir" ] || return 0
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    if grep -q -z -x -F "$cluster_marker" "$environ" 2> /dev/null; then
      say "stopping process $pid left by the cluster:" \
        "$(tr '\0' ' ' 2> /dev/null < "/proc/$pid/cmdline")"
      kill -KILL "$pid" 2> /dev/null || true
    fi
  done
}

show_logs() {
  local log
  for log in "$daemon_dir"/*.log "$daemon_dir"/*.stderr; do
    [ -s "$log" ] || continue
    echo "--- last lines of $log" >&2
    tail -n 10 "$log" >&2
  done
}

clean_up() {
  local status=$?
  trap - EXIT INT TERM
  set +e
  cancel_jobs
  stop_daemon "$slurmd_pid"
  stop_daemon "$slurmctld_pid"
  stop_daemon "$munged_pid"
  kill_strays
  [ -z "$slurmctld_pid" ] || say "stopped the cluster"
  if [ -n "$daemon_dir" ]; then
    [ "$status" -le 1 ] || show_logs
    if [ "$keep" = 1 ]; then echo "Kept $daemon_dir"; else rm -rf "$daemon_dir"; fi
  fi
  if [ -n "$work" ]; then
    if [ "$keep" = 1 ]; then echo "Kept $work"; else rm -rf "$work"; fi
  fi
  exit "$status"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Runs a Slurm command for at most $1 seconds (it would wait for ever on a controller or a munged
# that is gone), in this script's process group, so that a signal to the group ends it too.
client() { timeout --foreground "$@"; }

# Ends the test when a daemon started here has exited: nothing would come of waiting.
daemons_running() {
  local daemon pid
  for daemon in munged slurmctld slurmd; do
    pid=${daemon}_pid
    [ -z "${!pid}" ] || alive "${!pid}" || die "$daemon exited"
  done
}

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
  local seconds=$1 deadline
  shift
  deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    daemons_running
    sleep 0.2
  done
}

# ---------------------------------------------------------------------------------------------
# A one-node cluster on localhost.

# A port nothing listens on, below the range the system takes ports for connections from.
free_port() {
  local port
  while :; do
    port=$((12000 + RANDOM % 20000))
    if ! (exec 3<> "/dev/tcp/127.0.0.1/$port") 2> /dev/null; then
      echo "$port"
      return
    fi
  done
}

write_configuration() {
  local host ctld_port slurmd_port
  node=$(slurmd -C | head -n 1)
  [[ "$node" == NodeName=* ]] || die "slurmd -C printed no node line"
  host=${node#NodeName=}
  host=${host%% *}
  ctld_port=$(free_port)
  slurmd_port=$(free_port)
  while [ "$slurmd_port" = "$ctld_port" ]; do slurmd_port=$(free_port); done
  : > "$daemon_dir/plugstack.conf"
  cat > "$daemon_dir/slurm.conf" << EOF
ClusterName=latticefiller
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$daemon_dir/munge/munge.socket
StateSaveLocation=$daemon_dir/state
SlurmdSpoolDir=$daemon_dir/spool
SlurmctldPidFile=$daemon_dir/slurmctld.pid
SlurmdPidFile=$daemon_dir/slurmd.pid
SlurmctldLogFile=$daemon_dir/slurmctld.log
SlurmdLogFile=$daemon_dir/slurmd.log
PlugStackConfig=$daemon_dir/plugstack.conf
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/backfill
SchedulerParameters=bf_interval=1,batch_sched_delay=0,sched_interval=1
MinJobAge=600
ReturnToService=2
$node NodeAddr=127.0.0.1 State=UNKNOWN
PartitionName=test Nodes=ALL Default=YES MaxTime=INFINITE State=UP
EOF
  node_name=$host
}

controller_answers() { client 10 scontrol ping 2> /dev/null | grep -q 'is UP'; }
node_idle() {
  client 10 scontrol -o show node "$node_name" 2> /dev/null | grep -q 'State=IDLE[ +]'
}

start_cluster() {
  local daemon
  for daemon in munged slurmctld slurmd; do
    command -v "$daemon" > /dev/null ||
      die "$daemon is not installed (Debian: slurmctld slurmd slurm-client munge)"
  done
  [ "$(id -u)" = 0 ] || die "starting a cluster here needs root (or use --external)"
  # In the temporary folder, not the build folder: the path of munged's socket must stay short.
  daemon_dir=$(mktemp -d "${TMPDIR:-/tmp}/latticefiller-slurm.XXXXXX")
  chmod 0755 "$daemon_dir"
  mkdir -m 0755 "$daemon_dir/munge"
  mkdir -m 0700 "$daemon_dir/state" "$daemon_dir/spool"
  # Slurm's clients, the daemons and the jobs all read this configuration, nothing in /etc.
  unset "${!SBATCH_@}" "${!SLURM_@}"
  export SLURM_CONF="$daemon_dir/slurm.conf"
  cluster_marker="LATTICEFILLER_SLURM_TEST=$daemon_dir"
  write_configuration

  (umask 077 && head -c 1024 /dev/urandom > "$daemon_dir/munge.key")
  chmod 0600 "$daemon_dir/munge.key"
  env "$cluster_marker" munged -F --socket="$daemon_dir/munge/munge.socket" \
    --key-file="$daemon_dir/munge.key" --pid-file="$daemon_dir/munge/munged.pid" \
    --seed-file="$daemon_dir/munged.seed" --log-file="$daemon_dir/munged.log" \
    > "$daemon_dir/munged.stderr" 2>&1 &
  munged_pid=$!
  wait_for 10 test -S "$daemon_dir/munge/munge.socket" || die "munged did not start"

  env "$cluster_marker" slurmctld -D -i -f "$SLURM_CONF" > "$daemon_dir/slurmctld.stderr" 2>&1 &
  slurmctld_pid=$!
  wait_for 30 controller_answers || die "slurmctld did not answer"

  env "$cluster_marker" slurmd -D -f "$SLURM_CONF" > "$daemon_dir/slurmd.stderr" 2>&1 &
  slurmd_pid=$!
  wait_for 30 node_idle || die "node $node_name did not become idle"
  say "one-node Slurm on localhost: node $node_name idle (${node#* })"
}

# ---------------------------------------------------------------------------------------------
# Summary tables, read by column name: the columns may be in any order and new ones may come.

# The values of column $2 of table $1 (no header).
column() {
  awk -F'\t' -v name="$2" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == name) c = i; next }
    c { print $c }' "$1"
}

has_column() { head -n 1 "$1" | tr '\t' '\n' | grep -qx "$2"; }

# How many rows of table $1 have each outcome: "complete 114, stopped 8".
outcome_counts() {
  column "$1" outcome | LC_ALL=C sort | uniq -c |
    awk '{ printf "%s%s %s", sep, $2, $1; sep = ", " }'
}

# Table $1 with its columns in name order (path first), without the columns whose names match
# the regular expression $2, and with the text $3 replaced by $4 in every field (the outputs of
# two runs lie under different folders).
project() {
  LC_ALL=C awk -F'\t' -v OFS='\t' -v drop="$2" -v from="$3" -v to="$4" '
    function mapped(s,   out, i) {
      out = ""
      if (from != "")
        while ((i = index(s, from)) > 0) {
          out = out substr(s, 1, i - 1) to
          s = substr(s, i + length(from))
        }
      return out s
    }
    NR == 1 {
      for (i = 1; i <= NF; i++)
        if ($i !~ drop) {
          key = ($i == "path") ? "" : $i
          for (j = n; j >= 1 && keys[j] > key; j--) {
            keys[j + 1] = keys[j]
            cols[j + 1] = cols[j]
          }
          keys[j + 1] = key
          cols[j + 1] = i
          n++
        }
    }
    {
      line = ""
      for (k = 1; k <= n; k++) line = line (k > 1 ? OFS : "") mapped($(cols[k]))
      print line
    }' "$1"
}

timing_columns='seconds$'

# The README's join of the tasks' summaries: the header once, the rows in path order.
join_summaries() {
  (
    cd "$1"
    { head -n 1 summary.0.tsv
      for f in summary.*.tsv; do tail -n +2 "$f"; done | LC_ALL=C sort -t "$(printf '\t')" -k1,1
    } > summary.tsv
  )
}

# ---------------------------------------------------------------------------------------------
# Checks: each prints what it checked; a failed one says why and the run goes on.

failures=0 section_failures=0
pass() { say "ok: $*"; }
fail() {
  say "FAILED: $*"
  failures=$((failures + 1))
  section_failures=$((section_failures + 1))
}
# The first few of the words given, and how many more there are.
some() {
  local words=("$@")
  printf ' %s' "${words[@]:0:6}"
  [ $# -le 6 ] || printf ' and %d more' $(($# - 6))
}

# Shows the first lines of a difference under a failed check.
show() { sed -n '1,10s/^/      /p'; }

# Tables $1 and $2 (projected alike, path first) are equal; when not, says so with the rest of
# the arguments and lists the first rows that differ, column by column.
same_tables() {
  if cmp -s "$1" "$2"; then return 0; fi
  fail "${*:3}"
  awk -F'\t' '
    function out(s) { if (++shown <= 10) print "      " s }
    FNR == 1 {
      if (FILENAME == ARGV[1]) { for (i = 1; i <= NF; i++) name[i] = $i; header = $0 }
      else if ($0 != header) out("columns: " header " / " $0)
      next
    }
    FILENAME == ARGV[1] { a[$1] = $0; order[++n] = $1; next }
    { b[$1] = $0; if (!($1 in a)) extra[++m] = $1 }
    END {
      for (k = 1; k <= n; k++) {
        p = order[k]
        if (!(p in b)) { out(p ": no row on the right"); continue }
        if (a[p] == b[p]) continue
        split(a[p], x, "\t"); split(b[p], y, "\t"); d = ""
        for (i = 2; i in name; i++)
          if (x[i] != y[i]) d = d " " name[i] " \"" x[i] "\" -> \"" y[i] "\";"
        out(p ":" d)
      }
      for (k = 1; k <= m; k++) out(extra[k] ": a row only on the right")
      if (shown > 10) print "      ... " shown - 10 " more rows"
      if (!shown) print "      the same rows, in another order or repeated"
    }' "$1" "$2"
  return 1
}

# ---------------------------------------------------------------------------------------------
# The recipe and the local run it is compared with.

tasks=$(sed -n 's/^#SBATCH --array=0-\([0-9]*\)$/\1/p' "$recipe")
[ -n "$tasks" ] || die "no '#SBATCH --array=0-N' line in $recipe"
tasks=$((tasks + 1))
grep -q "SLURM_ARRAY_TASK_ID/$tasks\"" "$recipe" ||
  die "the recipe's --shard does not split into its $tasks array tasks"

work=$(mktemp -d "$work_base/slurm-job-array.XXXXXX")
mkdir "$work/local" "$work/slurm"
# Both runs see the files as cifs/, the recipe's folder, so their summaries name the same paths.
ln -s "$data" "$work/local/cifs"
ln -s "$data" "$work/slurm/cifs"
export PATH="$build:$PATH"

say "recipe: $recipe ($tasks array tasks)"
say "batch: $build/latticefiller-batch; work folder: $work"
local_status=0
(cd "$work/local" &&
  latticefiller-batch -q -j 2 --out results --summary results/summary.tsv cifs/) || local_status=$?
local_summary="$work/local/results/summary.tsv"
[ -s "$local_summary" ] || die "the local run wrote no summary"
for name in path outcome; do
  has_column "$local_summary" "$name" || die "the summary has no column '$name'"
done
files=$(find -L "$work/local/cifs/" -iname '*.cif' -type f | wc -l)
[ "$files" -gt 0 ] || die "no files in $data"
say "local run: $files files, outcomes $(outcome_counts "$local_summary")," \
  "exit status $local_status"

# The state and exit code each task should end with: exit status 1 (FAILED) when a file of its
# share did not run to $end, else 0 (COMPLETED). The shares are the positions modulo the tasks.
expected_state() {
  column "$local_summary" outcome | awk -v n="$tasks" -v k="$1" '
    (NR - 1) % n == k && $0 != "complete" { bad = 1 }
    END { print bad ? "FAILED 1:0" : "COMPLETED 0:0" }'
}
share_paths() { column "$local_summary" path | awk -v n="$tasks" -v k="$1" '(NR - 1) % n == k'; }

# ---------------------------------------------------------------------------------------------
# Submission and the wait for every task's end (scontrol: no accounting is needed).

declare -A task_state task_exit

terminal() {
  case "$1" in
  PENDING | RUNNING | CONFIGURING | COMPLETING | SUSPENDED | REQUEUED | RESIZING | SIGNALING | \
    STAGE_OUT) return 1 ;;
  esac
}

# Records the tasks of array $1 that have ended; succeeds when all have.
poll_tasks() {
  local record id state code k
  while IFS= read -r record; do
    id=$(grep -o ' ArrayTaskId=[0-9]* ' <<< " $record " | tr -dc 0-9) || continue
    state=$(grep -o 'JobState=[A-Z_]*' <<< "$record") || continue
    code=$(grep -o 'ExitCode=[0-9]*:[0-9]*' <<< "$record") || continue
    state=${state#JobState=}
    terminal "$state" || continue
    task_state[$id]=$state
    task_exit[$id]=${code#ExitCode=}
  done < <(client 20 scontrol -o show job "$1" 2> /dev/null || true)
  for ((k = 0; k < tasks; k++)); do
    [ -n "${task_state[$k]:-}" ] || return 1
  done
}

submit_and_wait() {
  local id begun=$SECONDS
  task_state=() task_exit=()
  # The tasks find latticefiller-batch on this PATH (--export=ALL, whatever the site's default).
  id=$(cd "$work/slurm" && client 60 env ${cluster_marker:+"$cluster_marker"} \
    sbatch --parsable --export=ALL "${sbatch_options[@]}" "$recipe") ||
    die "sbatch refused the recipe"
  id=${id%%;*}
  job_ids+=("$id")
  say "submitted array job $id from $work/slurm"
  waiting=1
  wait_for "$timeout" poll_tasks "$id" || die "array job $id did not end within $timeout s"
  waiting=0
  say "array job $id ended after $((SECONDS - begun)) s"
}

check_task_states() {
  local k expected wrong="" letters=""
  for ((k = 0; k < tasks; k++)); do
    expected=$(expected_state "$k")
    if [ "${task_state[$k]} ${task_exit[$k]}" != "$expected" ]; then
      wrong+=" task $k: ${task_state[$k]} ${task_exit[$k]}, expected $expected;"
    fi
    letters+=${task_state[$k]:0:1}
  done
  if [ -z "$wrong" ]; then
    pass "each task's state and exit code as its share's outcomes give" \
      "($letters; C COMPLETED 0:0, F FAILED 1:0)"
  else
    fail "task states:$wrong"
  fi
}

check_each_file_once() {
  local summary=$1 duplicates
  duplicates=$(column "$summary" path | LC_ALL=C sort | uniq -d)
  if [ -n "$duplicates" ]; then
    fail "files in more than one row:$(some $duplicates)"
  elif ! diff <(column "$local_summary" path | LC_ALL=C sort) \
    <(column "$summary" path | LC_ALL=C sort) > "$work/diff"; then
    fail "the joined summary's files are not the local run's $files files:"
    show < "$work/diff"
  else
    pass "every one of the $files files appears exactly once in the joined summary"
  fi
}

check_shares() {
  local k wrong=""
  for ((k = 0; k < tasks; k++)); do
    if [ ! -f "$work/slurm/results/summary.$k.tsv" ]; then
      wrong+=" task $k wrote no summary;"
    elif [ "$(column "$work/slurm/results/summary.$k.tsv" path)" != "$(share_paths "$k")" ]; then
      wrong+=" task $k;"
    fi
  done
  if [ -z "$wrong" ]; then
    pass "each task's summary lists exactly its share (positions K modulo $tasks)"
  else
    fail "summaries that do not list their task's share:$wrong"
  fi
}

output_files() {
  (cd "$1" && find . ! -type d ! -path './summary*.tsv' | LC_ALL=C sort)
}

check_outputs() {
  local file differing=""
  if ! diff <(output_files "$work/local/results") <(output_files "$work/slurm/results") \
    > "$work/diff"; then
    fail "the array's output files are not the local run's (< local, > array):"
    show < "$work/diff"
    return
  fi
  while IFS= read -r file; do
    cmp -s "$work/local/results/$file" "$work/slurm/results/$file" || differing+=" $file"
  done < <(output_files "$work/local/results")
  if [ -n "$differing" ]; then
    fail "outputs that differ from the local run's:$(some $differing)"
  else
    pass "every output equals the local run's byte for byte" \
      "($(output_files "$work/local/results" | wc -l) files)"
  fi
}

# The outputs' inode numbers and modification times: an output converted again is a new file.
output_stamps() {
  (cd "$work/slurm/results" && find . -type f -name '*.out' -printf '%p %i %T@\n' | LC_ALL=C sort)
}

section() {
  section_failures=0
  echo
  say "== $*"
}

end_section() {
  if [ "$section_failures" = 0 ]; then
    say "== $1: all checks passed"
  else
    say "== $1: failed checks: $section_failures"
  fi
}

# ---------------------------------------------------------------------------------------------

# Rows that are the same whenever the batch's outcome for a file is: the local run's table and
# the array's, with the columns in name order, the timing and the columns in $1 left out, and the
# array's folder named as the local run's.
local_rows() { project "$local_summary" "$timing_columns$1" "" "" > "$work/local.rows"; }
array_rows() {
  project "$joined" "$timing_columns$1" "$work/slurm" "$work/local" > "$work/array.rows"
}

# The field number of the outcome in table $1, and the rows of $1 whose outcome is not complete.
outcome_field() { head -n 1 "$1" | tr '\t' '\n' | grep -n -x outcome | cut -d : -f 1; }
incomplete() { awk -F'\t' -v c="$(outcome_field "$1")" 'NR == 1 || $c != "complete"' "$1"; }

if [ "$external" = 1 ]; then
  say "submitting to the existing cluster (${sbatch_options[*]:-no extra sbatch options})"
else
  start_cluster
fi

section "First submission"
submit_and_wait
join_summaries "$work/slurm/results"
joined="$work/slurm/results/summary.tsv"
check_each_file_once "$joined"
check_shares
local_rows "" && array_rows ""
same_tables "$work/local.rows" "$work/array.rows" \
  "the joined summary differs from the local run's (local -> array):" &&
  pass "the joined summary equals the local run's in every column but the timing" \
    "($(head -n 1 "$joined" | tr '\t' '\n' | grep -E "$timing_columns" | paste -s -d ' '))"
check_outputs
check_task_states
end_section "First submission"

if [ "$first_only" = 0 ]; then
  # The same array again. --skip-existing must pass over the files that completed and convert
  # again the ones that did not, so that their rows and their tasks' statuses stay as they were.
  section "Resubmission of the same array (--skip-existing)"
  output_stamps > "$work/stamps.before"
  submit_and_wait
  output_stamps > "$work/stamps.after"
  join_summaries "$work/slurm/results"
  check_each_file_once "$joined"
  check_shares

  # The files by their outcome in the local run, and whether the resubmission wrote their
  # outputs again (an output is written under another name and renamed: a new file).
  column "$local_summary" path | paste - <(column "$local_summary" outcome) |
    awk -F'\t' -v dir="$work/" '{ print $1 > (dir ($2 == "complete" ? "complete" : "incomplete")) }'
  touch "$work/complete" "$work/incomplete"
  written_again() {
    sed 's/\.[^./]*$/.out/; s|^|./|' "$1" |
      awk -v want="$2" 'FILENAME == ARGV[1] { before[$1] = $0; next }
        FILENAME == ARGV[2] { after[$1] = $0; next }
        !($0 in before) && !($0 in after) { next }
        (before[$0] != after[$0]) != want { printf " %s", $0 }' \
        "$work/stamps.before" "$work/stamps.after" -
  }
  wrong=$(written_again "$work/complete" 0)
  if [ -z "$wrong" ]; then
    pass "no completed file was converted again" \
      "($(wc -l < "$work/complete") outputs keep their inode and time)"
  else
    fail "outputs of completed files written again:$(some $wrong)"
  fi
  wrong=$(written_again "$work/incomplete" 1)
  if [ -z "$wrong" ]; then
    pass "every file that did not complete was converted again" \
      "($(wc -l < "$work/incomplete") files; their outputs, where they have one, are new)"
  else
    fail "files that did not complete and were not converted again:$(some $wrong)"
  fi

  if has_column "$joined" disposition; then
    wrong=$(column "$joined" path |
      paste - <(column "$joined" outcome) <(column "$joined" disposition) |
      awk -F'\t' 'NR == FNR { complete[$1] = 1; next }
        ($1 in complete) ? $2 != "complete" || $3 != "skipped" : $3 == "skipped" {
          printf " %s(%s,%s)", $1, $2, $3
        }' \
        "$work/complete" -)
    if [ -z "$wrong" ]; then
      pass "exactly the completed files' rows say disposition 'skipped', outcome 'complete'"
    else
      fail "rows whose disposition is not what --skip-existing did:$(some $wrong)"
    fi
  else
    say "note: the summary has no 'disposition' column;" \
      "the outputs' inodes and times stand for it"
  fi

  # Every file keeps its outcome: the completed ones as skipped, the others converted again, their
  # rows equal to the local run's in every column but the timing and the disposition.
  local_rows "|^disposition\$" && array_rows "|^disposition\$"
  cut -f 1,"$(outcome_field "$work/local.rows")" "$work/local.rows" > "$work/local.outcomes"
  cut -f 1,"$(outcome_field "$work/array.rows")" "$work/array.rows" > "$work/array.outcomes"
  same_tables "$work/local.outcomes" "$work/array.outcomes" \
    "outcomes not kept (local run -> resubmission):" &&
    pass "every file keeps its outcome ($(outcome_counts "$joined"))"
  incomplete "$work/local.rows" > "$work/local.incomplete"
  incomplete "$work/array.rows" > "$work/array.incomplete"
  same_tables "$work/local.incomplete" "$work/array.incomplete" \
    "the rows of the files that did not complete are not the local run's" \
    "(local -> resubmission):" &&
    pass "the rows of the $(($(wc -l < "$work/local.incomplete") - 1)) files that did not" \
      "complete are kept, converted again, equal to the local run's"
  check_outputs
  check_task_states
  end_section "Resubmission of the same array (--skip-existing)"
fi

echo
if [ "$failures" = 0 ]; then
  say "all checks passed"
  exit 0
fi
say "failed checks: $failures"
exit 1
