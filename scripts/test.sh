#!/usr/bin/env bash
# Builds everything and runs every test: the native build, the same tests
# under AddressSanitizer + UndefinedBehaviorSanitizer and under
# ThreadSanitizer, the benchmarks (built, not run), a short run of each
# fuzzer, and the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

steps=${DOZ_TEST_STEPS:-"native native-asan native-tsan bench fuzz win32"}
groups=(native)
case " $steps " in *" fuzz "*) groups+=(fuzz) ;; esac
case " $steps " in *" win32 "*) groups+=(win32) ;; esac
bash scripts/install-deps.sh "${groups[@]}"

for step in $steps; do
    echo "=== $step ==="
    case "$step" in
        native|native-asan|native-tsan)
            cmake --preset "$step" >/dev/null
            cmake --build --preset "$step"
            ctest --preset "$step"
            ;;
        bench)
            cmake --preset bench >/dev/null
            cmake --build --preset bench
            ;;
        fuzz)
            bash scripts/run-fuzzers.sh
            ;;
        win32)
            bash scripts/test-win32.sh
            ;;
        *) echo "test.sh: unknown step '$step'" >&2; exit 2 ;;
    esac
done
echo "=== all steps passed: $steps ==="
