# Sourced by the shell tests: expect_same GOT EXPECTED WHAT prints both and marks the test failed
# (fail=1) when the two texts differ.
expect_same() {
  if [ "$1" != "$2" ]; then
    echo "$3: got"
    echo "$1"
    echo "expected"
    echo "$2"
    fail=1
  fi
}
