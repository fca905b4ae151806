# What a user would write by hand: cut with substr, trim, place with printf.
function t(s) { sub(/^ +/, "", s); sub(/ +$/, "", s); return s }
{
  sub(/\r$/, "")
  printf "%012d%-25s%10s%08d%14s\r\n", t(substr($0, 56, 5)), t(substr($0, 31, 25)), t(substr($0, 9, 10)),
    t(substr($0, 1, 8)), t(substr($0, 71, 12))
}
