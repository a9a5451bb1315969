# Sourced by the scripts that read packaging/product.env (KEY=VALUE lines,
# read line by line, never sourced): its one reader.
# product_field KEY FILE: that key's value; fails, saying so, when FILE has no
# such line or an empty value.
product_field() {
  local value
  value=$(sed -n "s/^$1=//p" "$2")
  [ -n "$value" ] || { echo "$2 has no value for $1" >&2; return 1; }
  printf '%s\n' "$value"
}
