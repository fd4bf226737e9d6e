# What the kill tests share; sourced by them once `work` (a scratch folder) and `fail` are set.

# COUNT whole numbers from 1 to MOST, at random.
random_numbers() {
  awk -v n="$1" -v most="$2" 'BEGIN { srand(); for (i = 0; i < n; i++) print 1 + int(rand() * most) }'
}

# COUNT delays from 0 to MOST seconds, at random.
random_delays() {
  awk -v n="$1" -v most="$2" 'BEGIN { srand(); for (i = 0; i < n; i++) printf "%.3f\n", rand() * most }'
}

# Runs COMMAND... under strace, which kills it at its Nth system call CALL. The run must end
# killed (128 + 9) or, done before the call came, with EXPECTED; anything else is strace failing
# to run it, which fails the test.
kill_at_call() {
  call=$1 n=$2 expected=$3
  shift 3
  strace -f --seccomp-bpf -o /dev/null -e trace="$call" -e inject="$call":signal=SIGKILL:when="$n" \
    "$@" >/dev/null 2>"$work/strace-err"
  status=$?
  if [ "$status" != 137 ] && [ "$status" != "$expected" ]; then
    echo "strace could not run the program (status $status):"
    cat "$work/strace-err"
    fail=1
  fi
}
