#!/usr/bin/env bash
# check.sh format|tidy|shell SOURCE_DIR BUILD_DIR
#   format      every .cpp and .h follows .clang-format
#   tidy        the programs' and tools' sources pass .clang-tidy (tests are checked by running)
#   shell       every shell script passes shellcheck at warning level
set -euo pipefail
check=$1
source_dir=$2
build_dir=$3
cd "$source_dir"

# Project files only: no build trees, no scratch copies.
project_files() {
  find platform shape falling sixfall fivefall quintolin tools tests .ci -type f -name "$1" \
    -not -path '*/build*' -print0 2>/dev/null | sort -z
}

case "$check" in
  format)
    project_files '*.cpp' | xargs -0 clang-format --dry-run --Werror
    project_files '*.h' | xargs -0 clang-format --dry-run --Werror
    ;;
  tidy)
    [ -f "$build_dir/compile_commands.json" ] || { echo "no compile_commands.json in $build_dir"; exit 1; }
    # Only the sources this build compiles: a tool whose optional library is missing (the bench's
    # XTest probe) is left out of the build, and so out of the check.
    find platform shape falling sixfall fivefall quintolin tools -type f -name "*.cpp" \
      -not -path '*/fontgen/*' | sort |
      while read -r file; do
        if grep -qF "\"file\": \"$PWD/$file\"" "$build_dir/compile_commands.json"; then
          printf '%s\0' "$file"
        fi
      done | xargs -0 -P "$(nproc)" -n 4 clang-tidy -p "$build_dir" --quiet
    ;;
  shell)
    { project_files '*.sh'; printf '%s\0' .ci/run; } | xargs -0 shellcheck -x -S warning
    ;;
  *)
    echo "unknown check $check" >&2
    exit 2
    ;;
esac
echo "$check: clean"
