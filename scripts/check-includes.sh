#!/usr/bin/env bash
# check-includes.sh [SRC_DIR]: every #include "folder/..." in src/ must point to the folder
# itself or to one its rule below allows, so that the include arrows point down only. Prints
# each offending file:line and fails; a folder with no rule fails too, so a new room must be
# given its place here. It also refuses a member of an engine class defined in any other
# folder: such a definition is the engine reaching up into product code by another door.
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}

declare -A allowed=(
  [input]=""
  [mif]="input"
  [engine]="input mif"
  [parallel]="input mif engine"
  [topography]="input mif engine"
  [address_itn]="input mif engine"
  [merge]="input mif engine parallel"
  [update]="input mif engine parallel merge"
  [cli]="input mif engine parallel merge update"
  [shell_model]="input mif engine parallel merge update"
  [shell]="shell_model"
  [win32]="shell_model input"
)

# The engine's classes whose members only engine/ may define.
engine_classes=(Conversion FeatureContext)

# A definition starts in the first column: "RunOutcome Conversion::ConvertFiles() {".
member_definition="^[A-Za-z_][A-Za-z0-9_:<>,*& ]*\\b($(IFS='|'; echo "${engine_classes[*]}"))::"

status=0
for dir in "$src"/*/; do
  folder=$(basename "$dir")
  if [[ -z ${allowed[$folder]+set} ]]; then
    echo "$dir: no include rule for folder '$folder' in $0"
    status=1
    continue
  fi
  # file:line:#include "target/..."
  while IFS= read -r hit; do
    target=$(sed -E 's/^[^:]*:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$hit")
    [[ $target == "$folder" ]] && continue
    case " ${allowed[$folder]} " in
      *" $target "*) ;;
      *) where=$(grep -oE '^[^:]*:[0-9]+:' <<<"$hit" | head -1)
         echo "${where%:}: $folder/ may not include $target/ (${hit#"$where"})"; status=1 ;;
    esac
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$dir" \
             --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.rc' || true)
  [[ $folder == engine ]] && continue
  while IFS= read -r hit; do
    where=$(grep -oE '^[^:]*:[0-9]+:' <<<"$hit" | head -1)
    echo "${where%:}: $folder/ defines a member of an engine class (${hit#"$where"})"; status=1
  done < <(grep -rnE "$member_definition" "$dir" --include='*.cpp' || true)
done

exit $status
