# What a user would write by hand: cut each field with substr, trim it, quote text.
function t(s) { sub(/^ +/, "", s); sub(/ +$/, "", s); return s }
{
  sub(/\r$/, "")
  printf "%s,\"%s\",\"%s\",\"%s\",%s,\"%s\",%s,\"%s\"\r\n", t(substr($0, 1, 8)), t(substr($0, 9, 10)),
    t(substr($0, 19, 12)), t(substr($0, 31, 25)), t(substr($0, 56, 5)), t(substr($0, 61, 10)),
    t(substr($0, 71, 12)), t(substr($0, 83, 20))
}
