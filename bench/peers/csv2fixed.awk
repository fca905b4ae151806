# What a user would write by hand: drop the quotes, pad or cut each field with printf.
BEGIN { FS = "," }
{
  sub(/\r$/, ""); gsub(/"/, "")
  printf "%8.8s%-10.10s%-12.12s%-25.25s%05d%-10.10s%12.12s%-20.20s\r\n", $1, $2, $3, $4, $5, $6, $7, $8
}
